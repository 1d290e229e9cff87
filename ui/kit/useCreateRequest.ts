import { useEffect } from "react";
import { useSearchParams } from "react-router";

/** The query a screen's path carries when its create dialog is to open ("/tasks?new"). */
export const CREATE_REQUEST = "new";

/** Opens a screen's create dialog once for each arrival with `?new`, and takes the request off the path. */
export function useCreateRequest(setOpen: (open: boolean) => void): void {
  const [params, setParams] = useSearchParams();
  const requested = params.has(CREATE_REQUEST);
  useEffect(() => {
    if (!requested) return;
    setOpen(true);
    setParams(
      (current) => {
        current.delete(CREATE_REQUEST);
        return current;
      },
      { replace: true },
    );
  }, [requested, setOpen, setParams]);
}

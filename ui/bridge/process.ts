import { invoke } from "./invoke";

export function exit(code = 0): Promise<void> {
  return invoke<void>("plugin:process|exit", { code });
}

import { CircleAlert, CircleCheckBig, Info, TriangleAlert } from "lucide-react";
import type { LucideIcon } from "lucide-react";

export type ToastType = "success" | "error" | "info" | "warning";

/** Each kind's icon and the token colour its icon and border use. */
export const toastLook: Record<ToastType, { icon: LucideIcon; text: string; border: string }> = {
  success: { icon: CircleCheckBig, text: "text-success", border: "border-success" },
  error: { icon: CircleAlert, text: "text-error", border: "border-error" },
  info: { icon: Info, text: "text-info", border: "border-info" },
  warning: { icon: TriangleAlert, text: "text-warning", border: "border-warning" },
};

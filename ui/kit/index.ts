// The UI kit. It depends on React and lucide-react only, never on the
// application, so every screen can use it.
export { Button } from "./Button";
export type { ButtonProps, ButtonSize, ButtonVariant } from "./Button";
export { Input } from "./Input";
export type { InputProps } from "./Input";
export { Dialog } from "./Dialog";
export type { DialogProps, DialogSize } from "./Dialog";
export { Card } from "./Card";
export type { CardProps } from "./Card";
export { PageTransition } from "./PageTransition";
export { ToastProvider, useToast } from "./Toast";
export type { ToastFn, ToastItem, ToastType } from "./Toast";
export { InlineToast } from "./InlineToast";
export type { InlineToastProps, InlineToastType } from "./InlineToast";
export { LoadFailedNotice } from "./LoadFailedNotice";
export type { LoadFailedNoticeProps } from "./LoadFailedNotice";
export { localMinute, timeAgo } from "./relativeTime";
export { CREATE_REQUEST, useCreateRequest } from "./useCreateRequest";
export { useRowWindow } from "./useRowWindow";
export type { RowWindow } from "./useRowWindow";
export { useScrollView } from "./useScrollView";
export type { ScrollView } from "./useScrollView";

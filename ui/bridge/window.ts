import { invoke } from "./invoke";

// Commands on the one window, "main".
const main = { label: "main" };

export const isMaximized = () => invoke<boolean>("plugin:window|is_maximized", main);
export const minimize = () => invoke<void>("plugin:window|minimize", main);
export const toggleMaximize = () => invoke<void>("plugin:window|toggle_maximize", main);
export const hide = () => invoke<void>("plugin:window|hide", main);
export const startDragging = () => invoke<void>("plugin:window|start_dragging", main);
export const internalToggleMaximize = () => invoke<void>("plugin:window|internal_toggle_maximize", main);
// "关闭时最小化到托盘": what a close of the window does while a tray is shown.
export const setCloseToTray = (on: boolean) => invoke<void>("plugin:window|set_close_to_tray", { ...main, on });
export const isCloseToTray = () => invoke<boolean>("plugin:window|is_close_to_tray", main);

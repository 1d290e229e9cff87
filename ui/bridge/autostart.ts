import { invoke } from "./invoke";

// The start-at-login entry the host keeps for this program.
export const enableAutoStart = () => invoke<void>("plugin:autostart|enable");
export const disableAutoStart = () => invoke<void>("plugin:autostart|disable");
export const isAutoStartEnabled = () => invoke<boolean>("plugin:autostart|is_enabled");

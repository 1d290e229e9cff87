// What the shell uses of the study-tools launcher (the tools screen).
export { ToolsPage } from "./ToolsPage";

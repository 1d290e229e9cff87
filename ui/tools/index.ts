// What other features use of the tools feature.
export { ToolsPage } from "./ToolsPage";

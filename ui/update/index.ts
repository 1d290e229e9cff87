// What other features use of the updater.
export { AboutPanel } from "./AboutPanel";

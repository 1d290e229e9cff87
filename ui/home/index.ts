// What other features use of the home feature.
export { HomePage } from "./HomePage";

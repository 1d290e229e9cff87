// What the shell uses of the tutor's tools.
export { registerTutorTools, TUTOR_TOOLS } from "./tutorTools";

import { configure } from "@testing-library/dom";

// Page tests read and write through the real bridge, which on a busy machine
// takes more than the library's default second for a wait.
configure({ asyncUtilTimeout: 5000 });

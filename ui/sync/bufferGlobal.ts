// The git client expects Node's global Buffer, which a web page lacks.
import { Buffer } from "buffer";

if (!("Buffer" in globalThis)) Object.assign(globalThis, { Buffer });

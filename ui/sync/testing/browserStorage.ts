// What the in-page file system needs of a browser, for tests under Node:
// IndexedDB (an in-memory implementation) and a `navigator` (Node 20 has none;
// without its lock manager the file system takes its own locks in IndexedDB).
import "fake-indexeddb/auto";

if (!("navigator" in globalThis)) Object.assign(globalThis, { navigator: {} });

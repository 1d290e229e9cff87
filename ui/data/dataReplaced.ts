// Tells whoever holds rows in memory that the database's contents were
// replaced from outside the stores (an import, clearing all data), so that
// they read them again.
type Listener = () => Promise<unknown> | void;

const listeners = new Set<Listener>();

/** Calls `listener` after every replacement; answers the function that stops it. */
export function onDataReplaced(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Runs every listener and waits until each has finished, whatever its outcome. */
export async function announceDataReplaced(): Promise<void> {
  await Promise.allSettled([...listeners].map(async (listener) => listener()));
}

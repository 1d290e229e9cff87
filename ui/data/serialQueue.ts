// Work of one store that must not interleave: each piece starts when the one
// before it has settled, so a read cannot answer with rows older than a write
// that finished while it ran, and writes land in the order they were asked.
export type SerialQueue = <T>(work: () => Promise<T>) => Promise<T>;

export function createSerialQueue(): SerialQueue {
  let tail: Promise<unknown> = Promise.resolve();
  return <T>(work: () => Promise<T>): Promise<T> => {
    const run = tail.then(work, work);
    tail = run.catch(() => undefined);
    return run;
  };
}

// Runs the sync benchmark (bench/sync_push_pull.bench.ts) with the page's
// module resolution; it is not part of the tests.
import base from "../vite.config";

export default {
  ...base,
  test: { ...base.test, include: ["bench/sync_push_pull.bench.ts"], testTimeout: 900_000, hookTimeout: 120_000 },
};

// Where ticking a subtask that names a knowledge node credits that node's weak
// point. The weak-point store is not part of the page yet; until it is, the
// credit goes nowhere.
export interface WeakPointCredit {
  recordCorrect(knowledgeNodeId: string): unknown;
}

export const weakPointCredit: WeakPointCredit = {
  recordCorrect: () => undefined,
};

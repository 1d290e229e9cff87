// Where ticking a subtask that names a knowledge node credits that node's weak
// point: a right answer for it in the weak-point store.
import { weakPointStore } from "../exercise";

export interface WeakPointCredit {
  recordCorrect(knowledgeNodeId: string): unknown;
}

export const weakPointCredit: WeakPointCredit = {
  recordCorrect: (knowledgeNodeId) => weakPointStore.getState().recordCorrect(knowledgeNodeId),
};

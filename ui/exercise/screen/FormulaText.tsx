// A text of a question (stem, option, key, analysis) with its formulas typeset
// as the chat typesets them. A text without a formula stays plain, so that a
// "*" or a leading "1." in it keeps its meaning as written.
import { MarkdownContent } from "../../ai/MarkdownContent";

const FORMULA = /\$[^$\n]+\$|\$\$[\s\S]+?\$\$|\\\(|\\\[/;

export function hasFormula(text: string): boolean {
  return FORMULA.test(text);
}

export function FormulaText({ text, className = "" }: { text: string; className?: string }) {
  if (!hasFormula(text)) return <span className={`whitespace-pre-wrap ${className}`}>{text}</span>;
  return <MarkdownContent text={text} className={`inline-block align-middle ${className}`} />;
}

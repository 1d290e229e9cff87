// What other features use of the insights feature.
export { InsightsPage } from "./InsightsPage";
export { InsightsSummary } from "./InsightsSummary";
export { ProgressRing, type ProgressRingProps } from "./ProgressRing";

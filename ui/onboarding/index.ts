// What the shell uses of the onboarding.
export { OnboardingPage } from "./OnboardingPage";
export { FirstRunOnboarding } from "./firstRun";

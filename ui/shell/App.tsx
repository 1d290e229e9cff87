import { Suspense } from "react";
import { BrowserRouter, useLocation } from "react-router";
import { ToastProvider } from "../kit";
import { FirstRunOnboarding } from "../onboarding";
import { AppLayout } from "./AppLayout";
import { DatabaseProblemNotice } from "./DatabaseProblemNotice";
import { ErrorBoundary } from "./ErrorBoundary";
import { LifecycleManager } from "./LifecycleManager";
import { LinkFailureToast } from "./LinkFailureToast";
import { LoadingPlaceholder } from "./LoadingPlaceholder";
import { AppRoutes } from "./routes";
import type { ScreenRoute } from "./routes";

/** The routed screen; a failure is cleared as soon as the path changes. */
export function RoutedScreen({ routes }: { routes?: readonly ScreenRoute[] }) {
  const { pathname } = useLocation();
  return (
    <ErrorBoundary resetKey={pathname}>
      <Suspense fallback={<LoadingPlaceholder />}>
        <AppRoutes routes={routes} />
      </Suspense>
    </ErrorBoundary>
  );
}

export function App() {
  return (
    <LifecycleManager>
      <ToastProvider>
        <LinkFailureToast />
        <BrowserRouter>
          <FirstRunOnboarding />
          <AppLayout>
            <div className="flex h-full flex-col">
              <DatabaseProblemNotice />
              <div className="min-h-0 flex-1">
                <RoutedScreen />
              </div>
            </div>
          </AppLayout>
        </BrowserRouter>
      </ToastProvider>
    </LifecycleManager>
  );
}

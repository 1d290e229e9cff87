import { lazy, type ComponentType } from "react";
import { Navigate, Route, Routes } from "react-router";

export interface ScreenRoute {
  path: string;
  /**
   * The screen, usually `lazy(() => import(...))` so that it is prepared on
   * its first visit. A route whose screen does not exist yet shows an empty
   * frame, as an unknown path does.
   */
  screen?: ComponentType;
}

// Every path the page knows; each feature fills in its screen as it lands.
export const SCREEN_ROUTES: readonly ScreenRoute[] = [
  {
    path: "/onboarding",
    screen: lazy(() => import("../onboarding/OnboardingPage").then(({ OnboardingPage }) => ({ default: OnboardingPage }))),
  },
  { path: "/home", screen: lazy(() => import("../home").then(({ HomePage }) => ({ default: HomePage }))) },
  { path: "/tools", screen: lazy(() => import("../launcher").then(({ ToolsPage }) => ({ default: ToolsPage }))) },
  {
    path: "/exercise",
    screen: lazy(() => import("../exercise/screen/ExercisePage").then(({ ExercisePage }) => ({ default: ExercisePage }))),
  },
  { path: "/notes", screen: lazy(() => import("../notes/NotesPage").then(({ NotesPage }) => ({ default: NotesPage }))) },
  {
    path: "/notes/:id",
    screen: lazy(() => import("../notes/NoteEditorPage").then(({ NoteEditorPage }) => ({ default: NoteEditorPage }))),
  },
  {
    path: "/knowledge",
    screen: lazy(() => import("../knowledge/screen/KnowledgePage").then(({ KnowledgePage }) => ({ default: KnowledgePage }))),
  },
  { path: "/insights", screen: lazy(() => import("../insights").then(({ InsightsPage }) => ({ default: InsightsPage }))) },
  { path: "/tasks", screen: lazy(() => import("../tasks/TasksPage").then(({ TasksPage }) => ({ default: TasksPage }))) },
  { path: "/chat", screen: lazy(() => import("../chat/ChatPage").then(({ ChatPage }) => ({ default: ChatPage }))) },
  {
    path: "/settings",
    screen: lazy(() => import("../settings/screen/SettingsPage").then(({ SettingsPage }) => ({ default: SettingsPage }))),
  },
];

/**
 * The route table: "/" leads to "/home" in place of its own history entry.
 * The program opens the page at its entry document, "/index.html", which
 * stands for "/".
 */
export function AppRoutes({ routes = SCREEN_ROUTES }: { routes?: readonly ScreenRoute[] }) {
  const home = <Navigate to="/home" replace />;
  return (
    <Routes>
      <Route path="/" caseSensitive element={home} />
      <Route path="/index.html" caseSensitive element={home} />
      {routes.map(({ path, screen: Screen }) => (
        <Route key={path} path={path} caseSensitive element={Screen ? <Screen /> : null} />
      ))}
      <Route path="*" element={null} />
    </Routes>
  );
}

import { Component } from "react";
import type { ErrorInfo, ReactNode } from "react";
import { Button } from "../kit";
import { reloadPage } from "./reloadPage";

export interface ErrorBoundaryProps {
  children?: ReactNode;
  /** Shown instead of the standard error view. */
  fallback?: ReactNode;
  /** A new value clears a caught error (the shell passes the current path). */
  resetKey?: unknown;
}

interface ErrorBoundaryState {
  error: unknown;
  failed: boolean;
  resetKey: unknown;
}

/** Replaces a routed screen that failed while being shown; the chrome around it stays usable. */
export class ErrorBoundary extends Component<ErrorBoundaryProps, ErrorBoundaryState> {
  state: ErrorBoundaryState = { error: null, failed: false, resetKey: this.props.resetKey };

  static getDerivedStateFromError(error: unknown): Partial<ErrorBoundaryState> {
    return { error, failed: true };
  }

  static getDerivedStateFromProps(props: ErrorBoundaryProps, state: ErrorBoundaryState): Partial<ErrorBoundaryState> | null {
    if (Object.is(props.resetKey, state.resetKey)) return null;
    return { error: null, failed: false, resetKey: props.resetKey };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error("[ErrorBoundary] A screen failed:", error, info.componentStack);
  }

  private readonly reload = () => {
    this.setState({ error: null, failed: false });
    reloadPage();
  };

  render() {
    if (!this.state.failed) return this.props.children;
    if (this.props.fallback !== undefined) return this.props.fallback;
    return (
      <div role="alert" className="flex h-full flex-col items-center justify-center gap-3 p-6 text-center">
        <h2 className="text-lg font-semibold text-text-primary">出了点问题</h2>
        <p className="text-sm text-text-secondary">应用发生错误，请刷新页面或重启应用</p>
        <Button className="mt-1" onClick={this.reload}>
          刷新页面
        </Button>
      </div>
    );
  }
}

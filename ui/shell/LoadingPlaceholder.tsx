const DOT_DELAYS = ["0s", "0.2s", "0.4s"];

/** Fills the frame while a screen is prepared on its first visit. */
export function LoadingPlaceholder() {
  return (
    <div role="status" aria-label="加载中" className="flex h-full w-full items-center justify-center gap-2">
      {DOT_DELAYS.map((delay) => (
        <span
          key={delay}
          data-testid="loading-dot"
          className="typing-dot size-3 rounded-full bg-brand-500"
          style={{ animationDelay: delay }}
        />
      ))}
    </div>
  );
}

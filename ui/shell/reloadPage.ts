/** Reloads the page, which runs the whole start-up again. */
export function reloadPage(): void {
  window.location.reload();
}

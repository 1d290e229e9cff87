export function App() {
  return (
    <main data-testid="app-root">
      <h1>Quenlow</h1>
    </main>
  );
}

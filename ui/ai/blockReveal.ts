// Rendering a long finished reply all at once stalls the page for seconds.
// Its blocks wait as placeholders until they come near the visible part of
// their scrolling container; the blocks due are then rendered one by one, a
// few in each task, so that the page keeps answering in between. Blocks that
// a streaming reply completes many at a time (when the page could not keep
// up) take the same queue.
//
// A rendered block far from the visible part keeps its elements but gives up
// its boxes, at the size it had: every layout of the page costs the engine
// time for each box it holds, so a long reply would otherwise make each
// update of the page slower than the last. It takes its boxes back through
// the same queue once it comes near again.
import { flushSync } from "react-dom";

/** How far outside the visible part a block is already rendered. */
const NEAR_PX = 1200;
/** Rendering stops for the task once this much time is spent. */
const TASK_BUDGET_MS = 12;

interface Waiting {
  reveal: () => void;
  /** Whether the block lay above the visible part when it fell due. */
  above: boolean;
  root: Element | null;
}

/** The room a block takes. */
export interface BlockSize {
  width: number;
  height: number;
}

/** The observer of one scrolling container, and how many blocks it watches. */
interface Watching {
  observer: IntersectionObserver;
  count: number;
}

const waiting = new Map<Element, Waiting>();
const due: Element[] = [];
const observers = new Map<Element | null, Watching>();
/** What each observed block does when it comes near the visible part or leaves it. */
const watchers = new Map<Element, (entry: IntersectionObserverEntry) => void>();
let draining = false;

export function canDefer(): boolean {
  return typeof IntersectionObserver === "function";
}

// The blocks of one reply share their parent, and so their scrolling container.
const roots = new WeakMap<Element, Element | null>();

function scrollingAncestor(element: Element): Element | null {
  const parent = element.parentElement;
  if (!parent) return null;
  if (roots.has(parent)) return roots.get(parent)!;
  let root: Element | null = null;
  for (let node: Element | null = parent; node && !root; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (overflow === "auto" || overflow === "scroll") root = node;
  }
  roots.set(parent, root);
  return root;
}

function observerFor(root: Element | null): Watching {
  let watching = observers.get(root);
  if (!watching) {
    const observer = new IntersectionObserver((entries) => {
      for (const entry of entries) watchers.get(entry.target)?.(entry);
      schedule();
    }, { root, rootMargin: `${NEAR_PX}px 0px` });
    watching = { observer, count: 0 };
    observers.set(root, watching);
  }
  return watching;
}

function enqueue(entry: IntersectionObserverEntry, reveal: () => void, root: Element | null): void {
  const above = entry.rootBounds ? entry.boundingClientRect.bottom <= entry.rootBounds.top + NEAR_PX : false;
  waiting.set(entry.target, { reveal, above, root });
  due.push(entry.target);
}

// The observer of a container goes with the last block it watches, so that
// it does not hold on to a screen that has been left.
function watch(element: Element, root: Element | null, onEntry: (entry: IntersectionObserverEntry) => void): () => void {
  const watching = observerFor(root);
  watching.count++;
  watchers.set(element, onEntry);
  watching.observer.observe(element);
  return () => {
    watching.observer.unobserve(element);
    watchers.delete(element);
    waiting.delete(element);
    if (--watching.count > 0) return;
    watching.observer.disconnect();
    observers.delete(root);
  };
}

const channel = typeof MessageChannel === "function" ? new MessageChannel() : undefined;
if (channel) channel.port1.onmessage = () => drain();

function schedule(): void {
  if (draining || due.length === 0) return;
  draining = true;
  if (channel) channel.port2.postMessage(0);
  else setTimeout(drain, 0);
}

function drain(): void {
  draining = false;
  const began = performance.now();
  while (due.length > 0 && performance.now() - began < TASK_BUDGET_MS) {
    const element = due.shift()!;
    const block = waiting.get(element);
    if (!block) continue;
    waiting.delete(element);
    const before = block.above ? element.getBoundingClientRect().height : 0;
    flushSync(block.reveal);
    // A block above the visible part changes from the room it was given (a
    // placeholder's, or the one it kept while far): the view moves with it,
    // so that what the reader sees stays in place.
    if (block.above && block.root) block.root.scrollTop += element.getBoundingClientRect().height - before;
  }
  schedule();
}

/** Calls `reveal` in one of the next tasks, after the blocks already due; returns the cancel. */
export function revealSoon(element: Element, reveal: () => void): () => void {
  waiting.set(element, { reveal, above: false, root: null });
  due.push(element);
  schedule();
  return () => {
    waiting.delete(element);
  };
}

/** Calls `reveal` once `element` comes near the visible part; returns the cancel. */
export function revealWhenNear(element: Element, reveal: () => void): () => void {
  const root = scrollingAncestor(element);
  return watch(element, root, (entry) => {
    if (!entry.isIntersecting || waiting.has(element)) return;
    observers.get(root)?.observer.unobserve(element);
    enqueue(entry, reveal, root);
  });
}

// Text without boxes is left out when a selection is copied: a block that
// holds part of the reader's selection keeps its boxes.
function holdsSelection(element: Element): boolean {
  const selection = document.getSelection();
  return !!selection && !selection.isCollapsed && selection.containsNode(element, true);
}

// Fonts still on their way (KaTeX's, while the first formulas of a page are
// typeset) change the size of the blocks that use them once they arrive.
function fontsLoading(): boolean {
  return (document.fonts as FontFaceSet | undefined)?.status === "loading";
}

/**
 * Tells `change` the size of the rendered block `element` when it goes far
 * from the visible part, and undefined once it has come near again and its
 * turn in the queue has come; returns the cancel. The size kept is the one
 * the block has with its fonts loaded: a block far from the view has no boxes
 * and would never take the size they give it, so that coming near again it
 * would change size and move what the reader sees.
 */
export function keepNear(element: Element, change: (far: BlockSize | undefined) => void): () => void {
  const root = scrollingAncestor(element);
  let far = false;
  let away = false;
  let watching = true;
  const goFar = (size: BlockSize) => {
    if (!watching || far || !away || holdsSelection(element)) return;
    if (fontsLoading()) {
      void document.fonts.ready.then(() => {
        const { width, height } = element.getBoundingClientRect();
        goFar({ width, height });
      });
      return;
    }
    far = true;
    change(size);
  };
  const unwatch = watch(element, root, (entry) => {
    away = !entry.isIntersecting;
    if (away) {
      waiting.delete(element);
      goFar({ width: entry.boundingClientRect.width, height: entry.boundingClientRect.height });
    } else if (far && !waiting.has(element)) {
      enqueue(entry, () => {
        far = false;
        change(undefined);
      }, root);
    }
  });
  return () => {
    watching = false;
    unwatch();
  };
}

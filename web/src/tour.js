// The tour an export describes (the "ryxTour" extras of its animation), and the
// questions the player asks of it: what is shown at a time, where the transport
// jumps. Pure functions of plain data, so that they run in node's tests as they run in
// the page.

/** @typedef {{index: number, name: string, path: string, node: number|null}} Element */
/** @typedef {{index: number, start: number, kind: string, element: number|null,
 *   focus: number, view?: number|null, viewName?: string|null}} Step */

// The tour of `extras` (an animation's extras.ryxTour), checked enough that the player
// can rely on it; throws an Error that says what is missing.
export function readTour(extras) {
  if (!extras || typeof extras !== 'object') throw new Error('the file holds no ryx-tour tour');
  for (const key of ['elements', 'steps', 'views']) {
    if (!Array.isArray(extras[key])) throw new Error(`the tour has no "${key}" list`);
  }
  if (!(extras.duration >= 0)) throw new Error('the tour has no duration');
  const steps = [...extras.steps].sort((a, b) => a.start - b.start);
  return {
    title: String(extras.title ?? ''),
    kind: extras.tour === 'views' ? 'views' : 'orbit',
    duration: extras.duration,
    elements: extras.elements,
    steps,
    views: extras.views,
    cameraNode: extras.cameraNode,
    camera: extras.camera ?? { projection: 'perspective', aspect: 4 / 3 },
    scene: extras.scene ?? { center: [0, 0, 0], radius: 0 },
    ghosting: extras.ghosting ?? null,
  };
}

// The step shown at time `t` (seconds): the last one started at or before it; -1
// before the first.
export function stepIndexAt(tour, t) {
  let found = -1;
  for (let i = 0; i < tour.steps.length; ++i) {
    if (tour.steps[i].start <= t) found = i;
    else break;
  }
  return found;
}

// The element shown at `t`, or null (before the tour, and during the move back to the
// starting camera).
export function elementAt(tour, t) {
  const i = stepIndexAt(tour, t);
  return i < 0 ? null : tour.steps[i].element;
}

// When element `e` is framed: the start of the step after its first one (its orbit in
// the orbit tour, its first view's hold in the standard-views tour), as the live
// window's seeks land; the first step's start when it has no later step.
export function framedTime(tour, e) {
  const first = tour.steps.findIndex((s) => s.element === e);
  if (first < 0) return null;
  const next = tour.steps[first + 1];
  return next && next.element === e ? next.start : tour.steps[first].start;
}

// When each element's visit begins (its first step), for the scrub bar's marks.
export function elementStarts(tour) {
  return tour.elements.map((el) => {
    const s = tour.steps.find((step) => step.element === el.index);
    return s ? s.start : null;
  });
}

// The time that "next" (+1) or "previous" (-1) element jumps to from `t`: the next or
// previous element framed, staying within the tour's elements.
export function stepElement(tour, t, delta) {
  const count = tour.elements.length;
  if (count === 0) return t;
  let current = elementAt(tour, t);
  if (current === null) current = stepIndexAt(tour, t) < 0 ? -1 : count;
  const target = Math.min(Math.max(current + delta, 0), count - 1);
  return framedTime(tour, target) ?? t;
}

// Key 1 to 7 (`k`, 0-based): in the orbit tour element k framed; in the standard-views
// tour view k of the element shown (the first one when none is), at its hold.
export function focusKeyTime(tour, t, k) {
  if (tour.kind === 'orbit') return k < tour.elements.length ? framedTime(tour, k) : null;
  const e = elementAt(tour, t) ?? 0;
  const hold = tour.steps.find((s) => s.element === e && s.view === k && s.kind === 'hold');
  return hold ? hold.start : null;
}

// The node shown in its own look at `t` while the scene is ghosted, or null.
export function focusNodeAt(tour, t) {
  const g = tour.ghosting;
  if (!g) return null;
  let node = null;
  for (const f of g.focus) {
    if (f.start <= t) node = f.node;
    else break;
  }
  return node;
}

// Whether the scene is ghosted at `t`: from the tour's first frame until its end,
// when the tour gives the scene back.
export function ghostedAt(tour, t) {
  const g = tour.ghosting;
  return !!g && t >= g.start && t < g.end;
}

// "1:05.3" for 65.3 seconds.
export function formatTime(seconds) {
  const s = Math.max(0, seconds);
  const minutes = Math.floor(s / 60);
  const rest = (s - minutes * 60).toFixed(1).padStart(4, '0');
  return `${minutes}:${rest}`;
}

// What the caption says at `t`: the element's name and its place among the elements,
// the standard view's name, and the time.
export function captionAt(tour, t) {
  const i = stepIndexAt(tour, t);
  const step = i >= 0 ? tour.steps[i] : null;
  const count = tour.elements.length;
  let text;
  let element = null;
  if (step === null) text = `${count} element${count === 1 ? '' : 's'}`;
  else if (step.element === null) text = 'back to the start';
  else {
    element = tour.elements[step.element];
    text = `${element ? element.name : '-'} · ${step.element + 1} of ${count}`;
  }
  const viewName = step && step.viewName ? step.viewName : '';
  return {
    text,
    element: step ? step.element : null,
    viewName,
    time: `${formatTime(t)} / ${formatTime(tour.duration)}`,
  };
}

// The camera's field (a parallel camera's zoom, a perspective one's angle) at `t`
// when the export gives it per key (`keyTimes`, ascending), interpolated linearly
// between keys; null when it does not change.
export function fieldAt(tour, keyTimes, t) {
  const field = tour.camera.field;
  if (!Array.isArray(field) || field.length !== keyTimes.length || field.length === 0) return null;
  if (t <= keyTimes[0]) return field[0];
  const last = keyTimes.length - 1;
  if (t >= keyTimes[last]) return field[last];
  let lo = 0;
  let hi = last;
  while (hi - lo > 1) {
    const mid = (lo + hi) >> 1;
    if (keyTimes[mid] <= t) lo = mid;
    else hi = mid;
  }
  const u = (t - keyTimes[lo]) / (keyTimes[hi] - keyTimes[lo]);
  return field[lo] + (field[hi] - field[lo]) * u;
}

// The bytes of base64 `text` (whitespace ignored).
export function decodeBase64(text) {
  const binary = atob(text.replace(/\s+/g, ''));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

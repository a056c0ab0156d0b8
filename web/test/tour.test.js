// The player's reading of a tour, on small tours written here: what is shown when, and
// where the transport jumps.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  captionAt,
  decodeBase64,
  elementAt,
  elementStarts,
  fieldAt,
  focusKeyTime,
  focusNodeAt,
  formatTime,
  framedTime,
  ghostedAt,
  readTour,
  stepElement,
  stepIndexAt,
} from '../src/tour.js';

// An orbit tour of three elements as ryx-tour times it: a move, an orbit and a hold
// each (steps start on the 34 ms ticks), then the move back.
function orbitTour() {
  const steps = [];
  const starts = [0, 3.026, 9.044, 9.146, 12.172, 18.19, 18.292, 21.318, 27.336, 27.438];
  const kinds = ['move', 'orbit', 'hold'];
  for (let i = 0; i < 9; ++i) {
    const e = Math.floor(i / 3);
    steps.push({ index: i, start: starts[i], kind: kinds[i % 3], element: e, focus: e });
  }
  steps.push({ index: 9, start: starts[9], kind: 'return', element: null, focus: 0 });
  return readTour({
    title: 'asm',
    tour: 'orbit',
    duration: 30.464,
    elements: ['bolt', 'nut', 'washer'].map((name, index) => ({ index, name, path: `asm / ${name}`, node: index + 1 })),
    steps,
    views: ['isometric', 'top', 'right', 'front', 'left', 'bottom', 'back'],
    cameraNode: 4,
    ghosting: {
      nodes: [0],
      start: 0,
      end: 30.464,
      focus: [
        { start: 0, node: 1 },
        { start: 9.146, node: 2 },
        { start: 18.292, node: 3 },
      ],
    },
  });
}

// A standard-views tour of two elements: per element and view a move and a hold.
function viewsTour() {
  const steps = [];
  let t = 0;
  for (let e = 0; e < 2; ++e)
    for (let v = 0; v < 7; ++v)
      for (const [kind, seconds] of [['move', 2], ['hold', 1]]) {
        steps.push({ index: steps.length, start: t, kind, element: e, focus: v, view: v, viewName: `v${v}` });
        t += seconds;
      }
  steps.push({ index: steps.length, start: t, kind: 'return', element: null, focus: 0, view: null, viewName: null });
  return readTour({
    tour: 'views',
    duration: t + 2,
    elements: [{ index: 0, name: 'a', path: 'a', node: 1 }, { index: 1, name: 'b', path: 'b', node: 2 }],
    steps,
    views: [],
  });
}

describe('readTour', () => {
  test('refuses what is no tour, saying what is missing', () => {
    assert.throws(() => readTour(undefined), /no ryx-tour tour/);
    assert.throws(() => readTour({ steps: [], views: [], duration: 1 }), /"elements"/);
    assert.throws(() => readTour({ elements: [], steps: [], views: [] }), /duration/);
  });
  test('sorts the steps by start', () => {
    const t = readTour({ elements: [], views: [], duration: 2, steps: [{ start: 1 }, { start: 0 }] });
    assert.deepEqual(t.steps.map((s) => s.start), [0, 1]);
  });
});

describe('what is shown when', () => {
  const tour = orbitTour();
  const cases = [
    { t: -1, step: -1, element: null },
    { t: 0, step: 0, element: 0 },
    { t: 3.025, step: 0, element: 0 },
    { t: 3.026, step: 1, element: 0 },
    { t: 9.146, step: 3, element: 1 },
    { t: 27.438, step: 9, element: null },
    { t: 99, step: 9, element: null },
  ];
  for (const c of cases) {
    test(`at ${c.t} s: step ${c.step}, element ${c.element}`, () => {
      assert.equal(stepIndexAt(tour, c.t), c.step);
      assert.equal(elementAt(tour, c.t), c.element);
    });
  }
  test('the caption names the element, its place, and the time', () => {
    const c = captionAt(tour, 10);
    assert.equal(c.text, 'nut · 2 of 3');
    assert.equal(c.element, 1);
    assert.equal(c.time, '0:10.0 / 0:30.5');
    assert.equal(captionAt(tour, 28).text, 'back to the start');
  });
  test('the highlight follows the focus and ends with the tour', () => {
    assert.equal(focusNodeAt(tour, 0), 1);
    assert.equal(focusNodeAt(tour, 9.145), 1);
    assert.equal(focusNodeAt(tour, 9.146), 2);
    assert.equal(ghostedAt(tour, 0), true);
    assert.equal(ghostedAt(tour, 30.464), false);
    assert.equal(ghostedAt(viewsTour(), 1), false);
  });
  test('the scrub bar marks each element where its visit begins', () => {
    assert.deepEqual(elementStarts(tour), [0, 9.146, 18.292]);
  });
});

describe('where the transport jumps', () => {
  const tour = orbitTour();
  test('an element is framed at its orbit', () => {
    assert.equal(framedTime(tour, 1), 12.172);
    assert.equal(framedTime(tour, 7), null);
  });
  test('next and previous stay within the elements', () => {
    assert.equal(stepElement(tour, 0, 1), 12.172);
    assert.equal(stepElement(tour, 20, 1), 21.318);
    assert.equal(stepElement(tour, 20, -1), 12.172);
    assert.equal(stepElement(tour, 1, -1), 3.026);
    assert.equal(stepElement(tour, 28, -1), 21.318);  // from the move back: the last element
    assert.equal(stepElement(tour, 28, 1), 21.318);
  });
  test('keys 1 to 7: the element in the orbit tour, none past the last', () => {
    assert.equal(focusKeyTime(tour, 0, 2), 21.318);
    assert.equal(focusKeyTime(tour, 0, 3), null);
  });
  test('keys 1 to 7: the view of the element shown, at its hold, in the standard-views tour', () => {
    const views = viewsTour();
    assert.equal(focusKeyTime(views, 0, 0), 2);
    assert.equal(focusKeyTime(views, 0, 6), 20);
    assert.equal(focusKeyTime(views, 22, 1), 21 + 5);  // second element, view 1's hold
    assert.equal(captionAt(views, 26).viewName, 'v1');
  });
});

describe('helpers', () => {
  test('formatTime', () => {
    assert.equal(formatTime(0), '0:00.0');
    assert.equal(formatTime(65.34), '1:05.3');
    assert.equal(formatTime(-3), '0:00.0');
  });
  test('fieldAt interpolates a per-key field, and gives null without one', () => {
    const tour = readTour({ elements: [], steps: [], views: [], duration: 2, camera: { field: [1, 3, 3] } });
    assert.equal(fieldAt(tour, [0, 1, 2], 0.5), 2);
    assert.equal(fieldAt(tour, [0, 1, 2], -1), 1);
    assert.equal(fieldAt(tour, [0, 1, 2], 5), 3);
    assert.equal(fieldAt(orbitTour(), [0, 1], 0.5), null);
  });
  test('decodeBase64', () => {
    assert.deepEqual([...decodeBase64('AAEC\n/w==')], [0, 1, 2, 255]);
  });
});

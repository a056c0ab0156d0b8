// The player of a tour exported by ryx-tour: reads the .glb inline in the page, plays
// its "tour" animation on its camera, and offers the transport of ryx-tour's live
// window (play/pause, scrub, next/previous element, the element list, keys), the
// highlight as the export describes it, and orbit/zoom with the mouse while paused.
import * as THREE from 'three';
import { GLTFLoader } from 'three/examples/jsm/loaders/GLTFLoader.js';
import { OrbitControls } from 'three/examples/jsm/controls/OrbitControls.js';

import { backgroundMesh, edgeMaterial, lookMaterial, lookOfStandard, outlinePass } from './shading.js';
import {
  captionAt,
  decodeBase64,
  elementAt,
  elementStarts,
  fieldAt,
  focusKeyTime,
  focusNodeAt,
  framedTime,
  ghostedAt,
  readTour,
  stepElement,
} from './tour.js';

// Colours are ryx-tour's own numbers, drawn as they are (no colour-space conversion),
// as its renderer draws them.
THREE.ColorManagement.enabled = false;

const $ = (id) => document.getElementById(id);

function fail(message) {
  $('caption').textContent = `This tour cannot be played: ${message}`;
  document.body.classList.add('failed');
}

async function loadTour() {
  const bytes = decodeBase64($('ryx-tour-data').textContent);
  const gltf = await new GLTFLoader().parseAsync(bytes.buffer, '');
  const animation = (gltf.parser.json.animations ?? [])[0];
  const tour = readTour(animation?.extras?.ryxTour);
  const clip = gltf.animations.find((a) => a.name === 'tour') ?? gltf.animations[0];
  if (!clip) throw new Error('the file has no animation');
  const camera = await gltf.parser.getDependency('node', tour.cameraNode);
  if (!camera || !camera.isCamera) throw new Error('the tour camera is missing');
  const nodes = await Promise.all(
    (gltf.parser.json.nodes ?? []).map((_, i) => gltf.parser.getDependency('node', i)),
  );
  // The feature edges ryx-tour draws of each mesh (the export's extras.ryxEdges).
  const meshes = [];
  gltf.scene.traverse((o) => {
    if (o.isMesh) meshes.push(o);
  });
  for (const mesh of meshes) {
    const index = gltf.parser.associations.get(mesh)?.meshes;
    const edges = gltf.parser.json.meshes?.[index]?.extras?.ryxEdges;
    if (edges !== undefined) mesh.userData.edges = await gltf.parser.getDependency('accessor', edges);
  }
  return { gltf, tour, clip, camera, nodes, meshes };
}

// The scene's meshes under `object`, itself included (not the ghosts' copies).
function meshesUnder(object) {
  const meshes = [];
  object?.traverse((o) => {
    if (o.userData.own) meshes.push(o);
  });
  return meshes;
}

// Draw orders past the translucent parts' own (their rank back to front): the ghosts'
// depth, their blended surfaces, their edges, as ryx-tour composes them.
const GHOST_DEPTH = 1e6;
const GHOST_SURFACE = 2e6;
const GHOST_EDGES = 3e6;
// The layer of the parts in focus amid ghosts, which the outline goes around.
const OUTLINE_LAYER = 1;

// The near plane of ryx-tour's renderer (render/ViewProjection.h): ahead of the element shown,
// between half and nine tenths of the way to its sphere, so the element is never cut;
// within one radius of that sphere or inside it, moving up to its centre, so that a
// camera flying past it sees it cut open, not a wall of its colour; `near` (the
// scene's) and at least far / 10^4 otherwise.
function focusNear(tour, time, eye, forward, near, far) {
  const e = elementAt(tour, time);
  const sphere = e === null || e === undefined ? null : tour.elements[e]?.sphere;
  const r = sphere ? sphere.radius : 0;
  const front = sphere
    ? new THREE.Vector3(...sphere.center).sub(eye).dot(forward) - r
    : -1;
  if (sphere && front >= r && front > far * 1e-7) {
    return Math.min(Math.max(near, 0.5 * front), 0.9 * front);
  }
  if (sphere && front > -2 * r && r > 0) {
    const inner =
      front > 0 ? 0.5 * r + ((r - front) / r) * (front + 0.5 * r) : Math.max(0.5 * r, front + r);
    return Math.max(inner, far * 1e-4);
  }
  return Math.max(near, far * 1e-4);
}

class Player {
  constructor({ gltf, tour, clip, camera, nodes, meshes }) {
    this.tour = tour;
    this.camera = camera;
    this.nodes = nodes;
    this.time = 0;
    this.playing = false;
    this.controls = null;
    // The camera drawn from: the tour's, or while paused and orbited by the user, a
    // free copy of it (the tour's camera is only ever moved by the animation).
    this.view = camera;
    this.keyTimes = Array.from(clip.tracks[0]?.times ?? []);
    this.viewerAspect = tour.camera.aspect > 0 ? tour.camera.aspect : 4 / 3;
    this.baseField = camera.isPerspectiveCamera
      ? THREE.MathUtils.degToRad(camera.fov)
      : camera.top - camera.bottom;
    this.center = new THREE.Vector3(...tour.scene.center);
    this.radius = tour.scene.radius;

    this.scene = new THREE.Scene();
    this.scene.add(backgroundMesh());
    this.scene.add(gltf.scene);
    this.meshes = meshes;
    const g = tour.ghosting;
    const ghostLooks = {};
    for (const mesh of meshes) {
      const source = mesh.material;
      const look = source.userData?.ryxLook ?? lookOfStandard(source);
      const hasNormals = !!mesh.geometry.attributes.normal;
      const baseColor = mesh.geometry.attributes.uv && source.map ? source.map : null;
      mesh.userData.own = lookMaterial(look, {
        hasNormals,
        doubleSided: source.side !== THREE.FrontSide,
        baseColor,
      });
      mesh.material = mesh.userData.own;
      if (!baseColor) source.map?.dispose();
      source.dispose();
      if (!g) continue;
      // The mesh as a ghost: its front faces' depth, then its surface where it is the
      // nearest ghost, then its edges faintly.
      const key = hasNormals ? 'normals' : 'flat';
      ghostLooks[key] ??= {
        depth: lookMaterial(g.look, { seeThrough: true, hasNormals, depthOnly: true }),
        surface: lookMaterial(g.look, { seeThrough: true, hasNormals }),
      };
      const depth = new THREE.Mesh(mesh.geometry, ghostLooks[key].depth);
      depth.renderOrder = GHOST_DEPTH;
      const surface = new THREE.Mesh(mesh.geometry, ghostLooks[key].surface);
      surface.renderOrder = GHOST_SURFACE;
      const parts = [depth, surface];
      if (mesh.userData.edges) {
        const lines = new THREE.BufferGeometry();
        lines.setAttribute('position', mesh.geometry.attributes.position);
        lines.setIndex(mesh.userData.edges);
        this.ghostEdges ??= edgeMaterial(g.look);
        const edges = new THREE.LineSegments(lines, this.ghostEdges);
        edges.renderOrder = GHOST_EDGES;
        parts.push(edges);
      }
      for (const part of parts) {
        part.visible = false;
        part.frustumCulled = mesh.frustumCulled;
        mesh.add(part);
      }
      mesh.userData.ghost = parts;
    }
    this.ghosted = false;
    this.shownFocus = undefined;
    this.maskTarget = null;
    this.outline = g ? outlinePass() : null;

    this.mixer = new THREE.AnimationMixer(gltf.scene);
    const action = this.mixer.clipAction(clip);
    action.setLoop(THREE.LoopOnce, 1);
    action.clampWhenFinished = true;
    action.play();

    this.canvas = $('view');
    this.renderer = new THREE.WebGLRenderer({
      canvas: this.canvas,
      antialias: true,
      preserveDrawingBuffer: true,
    });
    this.renderer.outputColorSpace = THREE.LinearSRGBColorSpace;
    this.renderer.setPixelRatio(window.devicePixelRatio || 1);
  }

  // The camera and the highlight at tour time `t` (seconds).
  setTime(t) {
    this.time = Math.min(Math.max(t, 0), this.tour.duration);
    this.mixer.setTime(this.time);
    this.applyHighlight();
  }

  // The ghosting as the export describes it: every mesh a ghost while the scene is
  // ghosted, and those of the node in focus also in their own look.
  applyHighlight() {
    const ghosted = !!this.tour.ghosting && ghostedAt(this.tour, this.time);
    const focus = ghosted ? focusNodeAt(this.tour, this.time) : null;
    const key = ghosted ? focus : undefined;
    if (key === this.shownFocus) return;
    this.shownFocus = key;
    this.ghosted = ghosted;
    const inFocus = new Set(focus === null ? [] : meshesUnder(this.nodes[focus]));
    for (const mesh of this.meshes) {
      const own = !ghosted || inFocus.has(mesh);
      mesh.material = own ? mesh.userData.own : this.hidden();
      for (const part of mesh.userData.ghost ?? []) part.visible = ghosted;
      if (ghosted && own) mesh.layers.enable(OUTLINE_LAYER);
      else mesh.layers.disable(OUTLINE_LAYER);
    }
  }

  // A material that draws nothing: a mesh shown only as its ghost.
  hidden() {
    this.nothing ??= new THREE.MeshBasicMaterial({ visible: false });
    return this.nothing;
  }

  // The projection ryx-tour's renderer makes (render/ViewProjection.h): the viewer's field kept whole in the
  // canvas, the depth range around the scene.
  fitProjection(width, height) {
    const cam = this.view;
    const aspect = width / Math.max(height, 1);
    const grow = aspect >= this.viewerAspect ? 1 : this.viewerAspect / aspect;
    const field = fieldAt(this.tour, this.keyTimes, this.time) ?? this.baseField;
    const eye = cam.getWorldPosition(new THREE.Vector3());
    const forward = cam.getWorldDirection(new THREE.Vector3());
    const d = this.center.clone().sub(eye).dot(forward);
    let far = d + this.radius * 1.01;
    let near = d - this.radius * 1.01;
    if (cam.isPerspectiveCamera) {
      far = Math.max(far, 1e-3);
      near = focusNear(this.tour, this.time, eye, forward, near, far);
      cam.fov = THREE.MathUtils.radToDeg(2 * Math.atan(Math.tan(field / 2) * grow));
      cam.aspect = aspect;
    } else {
      if (!(far - near > 1e-9)) far = near + 1;
      const half = (field / 2) * grow;
      cam.top = half;
      cam.bottom = -half;
      cam.left = -half * aspect;
      cam.right = half * aspect;
    }
    cam.near = near;
    cam.far = far;
    cam.updateProjectionMatrix();
    this.scene.traverse((o) => {
      const u = o.material?.uniforms?.uPerspective;
      if (u) u.value = !!cam.isPerspectiveCamera;
    });
    this.sortTranslucent(eye, forward);
  }

  // Translucent meshes back to front by the depth of their bounding sphere's centre,
  // as ryx-tour draws them.
  sortTranslucent(eye, forward) {
    const translucent = this.meshes.filter((m) => m.material.transparent && m.material.visible);
    const centre = new THREE.Vector3();
    const depth = new Map();
    for (const m of translucent) {
      if (!m.geometry.boundingSphere) m.geometry.computeBoundingSphere();
      centre.copy(m.geometry.boundingSphere.center).applyMatrix4(m.matrixWorld);
      depth.set(m, centre.sub(eye).dot(forward));
    }
    translucent.sort((a, b) => depth.get(b) - depth.get(a));
    translucent.forEach((m, i) => {
      m.renderOrder = i;
    });
  }

  render(width, height) {
    this.scene.updateMatrixWorld();
    this.view.updateMatrixWorld();
    this.fitProjection(width, height);
    this.renderer.render(this.scene, this.view);
    if (this.outline && this.ghosted) this.drawOutline();
  }

  // The amber outline around the parts in focus amid ghosts, on top of everything: their
  // coverage drawn into a mask, then the pixels near it outside it coloured.
  drawOutline() {
    const size = this.renderer.getDrawingBufferSize(new THREE.Vector2());
    if (!this.maskTarget) this.maskTarget = new THREE.WebGLRenderTarget(size.x, size.y);
    this.maskTarget.setSize(size.x, size.y);
    const layers = this.view.layers.mask;
    const background = this.scene.background;
    this.view.layers.set(OUTLINE_LAYER);
    this.scene.overrideMaterial = this.outline.mask;
    this.renderer.setRenderTarget(this.maskTarget);
    this.renderer.setClearColor(0x000000, 0);
    this.renderer.clear();
    this.renderer.render(this.scene, this.view);
    this.scene.overrideMaterial = null;
    this.scene.background = background;
    this.view.layers.mask = layers;
    this.renderer.setRenderTarget(null);
    this.outline.quad.material.uniforms.uMask.value = this.maskTarget.texture;
    this.outline.quad.material.uniforms.uWidth.value = Math.max(1, Math.floor((size.y + 120) / 240));
    const autoClear = this.renderer.autoClear;
    this.renderer.autoClear = false;
    this.renderer.render(this.outline.scene, this.outline.camera);
    this.renderer.autoClear = autoClear;
  }

  resize() {
    const box = this.canvas.parentElement.getBoundingClientRect();
    const width = Math.max(1, Math.floor(box.width));
    const height = Math.max(1, Math.floor(box.height));
    this.renderer.setSize(width, height, false);
    this.canvas.style.width = `${width}px`;
    this.canvas.style.height = `${height}px`;
    return [width, height];
  }

  play() {
    if (this.time >= this.tour.duration) this.setTime(0);
    this.dropControls();  // back to the tour's camera
    this.playing = true;
  }

  pause() {
    this.playing = false;
    this.makeControls();
  }

  // Orbit and zoom, once the user drags or turns the wheel, a free copy of the tour
  // camera about the point it looks at, keeping its roll.
  makeControls() {
    this.dropControls();
    this.camera.updateMatrixWorld();
    const free = this.camera.clone();
    this.camera.getWorldPosition(free.position);
    this.camera.getWorldQuaternion(free.quaternion);
    const eye = free.position.clone();
    const forward = this.camera.getWorldDirection(new THREE.Vector3());
    const d = Math.max(this.center.clone().sub(eye).dot(forward), this.radius * 0.1, 1e-6);
    free.up.set(0, 1, 0).applyQuaternion(free.quaternion);
    this.controls = new OrbitControls(free, this.canvas);
    this.controls.target.copy(eye).addScaledVector(forward, d);
    this.controls.enableDamping = false;
    this.controls.addEventListener('start', () => {
      this.view = free;
    });
  }

  dropControls() {
    this.view = this.camera;
    if (!this.controls) return;
    this.controls.dispose();
    this.controls = null;
  }
}

function buildUi(player) {
  const tour = player.tour;
  const scrub = $('scrub');
  scrub.max = String(tour.duration);
  scrub.step = '0.001';
  const marks = $('marks');
  elementStarts(tour).forEach((start, i) => {
    if (start === null) return;
    const mark = document.createElement('span');
    mark.className = 'mark';
    mark.style.left = `${(100 * start) / Math.max(tour.duration, 1e-9)}%`;
    mark.title = `${i + 1}. ${tour.elements[i].name}`;
    marks.appendChild(mark);
  });
  const list = $('elements');
  tour.elements.forEach((el, i) => {
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = el.name;
    button.title = el.path;
    button.addEventListener('click', () => jump(framedTime(tour, i)));
    item.appendChild(button);
    list.appendChild(item);
  });
  const items = [...list.querySelectorAll('li')];
  let lastElement;

  function update() {
    const c = captionAt(tour, player.time);
    $('caption').textContent = c.text;
    $('view-name').textContent = c.viewName;
    $('time').textContent = c.time;
    if (document.activeElement !== scrub) scrub.value = String(player.time);
    $('play').textContent = player.playing ? 'Pause' : 'Play';
    $('play').setAttribute('aria-pressed', String(player.playing));
    if (c.element !== lastElement) {
      lastElement = c.element;
      items.forEach((li, i) => li.classList.toggle('current', i === c.element));
    }
  }

  function jump(t) {
    if (t === null || t === undefined) return;
    player.setTime(t);
    if (!player.playing) player.makeControls();
    update();
  }

  function toggle() {
    if (player.playing) player.pause();
    else player.play();
    update();
  }

  $('play').addEventListener('click', toggle);
  $('next').addEventListener('click', () => jump(stepElement(tour, player.time, 1)));
  $('prev').addEventListener('click', () => jump(stepElement(tour, player.time, -1)));
  scrub.addEventListener('input', () => jump(Number(scrub.value)));
  window.addEventListener('keydown', (event) => {
    if (event.target instanceof HTMLInputElement && event.target !== scrub) return;
    if (event.key === ' ') toggle();
    else if (event.key === 'ArrowRight') jump(stepElement(tour, player.time, 1));
    else if (event.key === 'ArrowLeft') jump(stepElement(tour, player.time, -1));
    else if (event.key === 'Home') jump(0);
    else if (event.key >= '1' && event.key <= '7') jump(focusKeyTime(tour, player.time, Number(event.key) - 1));
    else return;
    event.preventDefault();
  });
  return { update, jump, toggle };
}

async function main() {
  let loaded;
  try {
    loaded = await loadTour();
  } catch (error) {
    fail(error.message);
    throw error;
  }
  const player = new Player(loaded);
  document.title = `${loaded.tour.title || document.title} · ryx-tour`;
  const ui = buildUi(player);
  player.setTime(0);
  player.pause();
  ui.update();

  let last = performance.now();
  function frame(now) {
    const dt = Math.min((now - last) / 1000, 0.25);
    last = now;
    if (player.playing) {
      player.setTime(player.time + dt);
      if (player.time >= player.tour.duration) player.pause();
      ui.update();
    }
    const [w, h] = player.resize();
    player.render(w, h);
    requestAnimationFrame(frame);
  }
  requestAnimationFrame(frame);

  // For scripts and tests: the state, the transport, and a picture of any time at any
  // size (the page's own rendering, one pixel per pixel).
  window.ryxTour = {
    state: () => ({
      time: player.time,
      playing: player.playing,
      duration: player.tour.duration,
      element: captionAt(player.tour, player.time).element,
      caption: $('caption').textContent,
      elements: player.tour.elements.length,
      orbited: player.view !== player.camera,
    }),
    play: () => {
      if (!player.playing) ui.toggle();
    },
    pause: () => {
      if (player.playing) ui.toggle();
    },
    seek: (t) => ui.jump(t),
    snapshot: (t, width, height) => {
      const wasPlaying = player.playing;
      player.playing = false;
      player.dropControls();
      player.setTime(t);
      const ratio = player.renderer.getPixelRatio();
      player.renderer.setPixelRatio(1);
      player.renderer.setSize(width, height, false);
      player.render(width, height);
      const url = player.canvas.toDataURL('image/png');
      player.renderer.setPixelRatio(ratio);
      player.playing = wasPlaying;
      if (!wasPlaying) player.makeControls();
      return url;
    },
  };
  document.body.classList.add('ready');
}

main();

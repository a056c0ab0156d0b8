#!/bin/sh
# The tour library exports the controller class and the module marker, nothing else.
# Usage: check_exports.sh LIBRARY
set -eu
lib="$1"
symbols=$(nm -D --defined-only "$lib" | awk '{print $3}')
echo "$symbols" | grep -qx 'VELDRAN_ZUB2_INTERNAL_RyxOrvPlayCommands' || {
  echo "marker VELDRAN_ZUB2_INTERNAL_RyxOrvPlayCommands is not exported undecorated" >&2
  exit 1
}
unexpected=$(echo "$symbols" | c++filt | grep -v -e '^RyxOrvPlayController::' \
  -e '^VELDRAN_ZUB2_INTERNAL_RyxOrvPlayCommands$' \
  -e '^typeinfo for RyxOrvPlayController$' -e '^typeinfo name for RyxOrvPlayController$' \
  -e '^vtable for RyxOrvPlayController$' -e '^$' || true)
# Every public member a host calls is there, the timeline's accessors among them.
demangled=$(echo "$symbols" | c++filt)
for member in \
  'RyxOrvPlayController::GetController()' \
  'RyxOrvPlayController::FocusChanged()' 'RyxOrvPlayController::PosChanged()' \
  'RyxOrvPlayController::ReplayDone()' \
  'RyxOrvPlayController::Play(list<RyxRepPath>*, RyxVizViewer*, unsigned char, unsigned char, RyxOrvPlayController::NavigationMode)' \
  'RyxOrvPlayController::Play()' 'RyxOrvPlayController::Pause()' \
  'RyxOrvPlayController::SetPos(float)' 'RyxOrvPlayController::GetPos(float&)' \
  'RyxOrvPlayController::SetFocus(int&)' 'RyxOrvPlayController::GetFocus(int&)' \
  'RyxOrvPlayController::Next()' 'RyxOrvPlayController::Prev()' 'RyxOrvPlayController::End()' \
  'RyxOrvPlayController::GetTimeline(int&, float&) const' \
  'RyxOrvPlayController::GetTimelineStep(int, RyxOrvPlayController::TimelineStep&) const'; do
  echo "$demangled" | grep -qxF "$member" || {
    echo "public member not exported: $member" >&2
    exit 1
  }
done
if [ -n "$unexpected" ]; then
  echo "unexpected exported symbols:" >&2
  echo "$unexpected" >&2
  exit 1
fi
echo "exports: controller and marker only, every public member among them"

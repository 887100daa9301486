#!/usr/bin/env bash
# Runs a program that needs a real X server (a Qt Test program on the xcb platform) under
# a virtual X server of its own, in an isolated home. Skips (77) without Xvfb.
# Usage: in_x_session.sh PROGRAM [ARG...]
set -euo pipefail
source "$(dirname "$0")/x_session.sh"
x_session
# Not exec: the server and the home end after the program.
"$@"

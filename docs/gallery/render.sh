#!/bin/sh
# Renders the gallery's pictures with the draw3d command:
#   docs/gallery/render.sh [PATH/TO/draw3d]
# (default: the default preset's build). The designs are the command's
# built-in demo and badge.txt beside this script (written by badge.py).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
draw3d=${1:-$here/../../build/default/cli/draw3d}
badge="$here/badge.txt"
colours='#1d3557,#e9b949,#f1faee'

# Each picture in the renderer's own pixels and in the realistic look
# (the threads' own colours, supersampled, shadow, linen or twill).
"$draw3d" demo --width 480 -o "$here/demo-exact.png"
"$draw3d" demo --width 480 --look realistic -o "$here/demo-realistic.png"
"$draw3d" render "$badge" --palette "$colours" --width 480 -o "$here/badge-exact.png"
"$draw3d" render "$badge" --palette "$colours" --width 480 --look realistic --fabric twill -o "$here/badge-realistic.png"

# Thumbnails: where the least thread width on screen would make thin thread
# heavy, both looks supersample by default and draw it at its true width.
"$draw3d" demo --width 128 -o "$here/demo-thumb-exact.png"
"$draw3d" demo --width 128 --look realistic -o "$here/demo-thumb-realistic.png"

# Close up, 40 pixels a millimetre: the badge's border over its fill.
crop='150,-60,250,40'
"$draw3d" render "$badge" --palette "$colours" --view "$crop" --scale 40 -o "$here/badge-close-exact.png"
"$draw3d" render "$badge" --palette "$colours" --view "$crop" --scale 40 --look realistic --fabric twill \
    -o "$here/badge-close-realistic.png"

# Transparent, for laying on any page: smooth edges with no fringe and a
# partly transparent shadow; and the same on a dark ground.
"$draw3d" demo --width 480 --look realistic --background none -o "$here/demo-transparent.png"
"$draw3d" demo --width 480 --look realistic --background '#1e2228' -o "$here/demo-dark.png"

#!/usr/bin/env bash
# Draws the installer's pictures and icon into assets/. The output is byte for
# byte the same on every run (no time stamps, one thread), so re-running it
# leaves git clean unless the drawing changed.
#
# The banner and the button pictures are drawn at 100, 125, 150 and 200 %
# (name-125.png and so on beside name.png), each from the same drawing with its
# numbers scaled, so that the window never has to stretch a picture up.
set -euo pipefail
cd "$(dirname "$0")"
export MAGICK_THREAD_LIMIT=1 SOURCE_DATE_EPOCH=0

latin=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
cjk=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
ground='rgb(0,181,255)'     # the face colour of the window's small buttons
deep='rgb(0,110,225)'
# No text chunks or time chunks: they carry the date of the run.
png_clean=(-strip -define png:exclude-chunks=date,time,tEXt,zTXt,iTXt)

# The drawing's numbers at the scale in percent ($percent): n rounds to whole
# pixels as the window's layout does (halves up), f keeps fractions. Each takes
# numbers and separators, e.g. "$(n 617x298)" or "$(f 14.5,14.5)".
scaled() {
  awk -v s="$percent" -v whole="$1" -v text="$2" 'BEGIN {
    out = ""
    while (match(text, /-?[0-9]+(\.[0-9]+)?/)) {
      v = substr(text, RSTART, RLENGTH) * s / 100
      v = whole ? (v < 0 ? -int(-v + 0.5) : int(v + 0.5)) : v
      out = out substr(text, 1, RSTART - 1) sprintf(whole ? "%d" : "%.10g", v)
      text = substr(text, RSTART + RLENGTH)
    }
    print out text
  }'
}
n() { scaled 1 "$1"; }
f() { scaled 0 "$1"; }
# The file name of a picture at this scale: banner.png at 100 %, banner-150.png at 150 %.
named() { if [ "$percent" = 100 ]; then echo "$1.png"; else echo "$1-$percent.png"; fi; }

# The mark shared by the banner and the icon, drawn on a 96 x 96 canvas at
# 100 %: a white rounded tile holding a blue arrow that drops into a tray.
mark() {
  convert -size "$(n 96x96)" xc:none \
    -fill 'rgba(0,60,150,0.30)' -draw "roundrectangle $(f '4,8 92,96 22,22')" -blur "$(f 0x4)" \
    -fill white -draw "roundrectangle $(f '4,2 91,89 22,22')" \
    -fill "$ground" \
    -draw "rectangle $(f '42,16 54,42')" \
    -draw "polygon $(f '30,40 66,40 48,58')" \
    -fill "$deep" \
    -draw "rectangle $(f '22,54 29,74')" -draw "rectangle $(f '67,54 74,74')" -draw "rectangle $(f '22,67 74,74')" \
    "$1"
}

# Banner: 617 x 298 at 100 %. The top right, where the minimise and close
# buttons sit, stays plain ground colour so that the buttons' faces blend into it.
banner() {
  mark "$work/mark-$percent.png"
  convert -size "$(n 617x298)" xc:"$ground" \
    \( -size "$(n 760x600)" radial-gradient:"rgba(0,110,225,0.65)-rgba(0,110,225,0)" \) \
       -geometry "$(n -380+40)" -compose over -composite \
    \( -size "$(n 617x298)" xc:none \
       -fill 'rgba(255,255,255,0.10)' -draw "circle $(f '470,300 470,170')" \
       -fill 'rgba(255,255,255,0.08)' -draw "circle $(f '560,320 560,210')" \
       -fill 'rgba(255,255,255,0.07)' -draw "circle $(f '120,-40 120,90')" \
       -fill 'rgba(255,255,255,0.12)' \
       -draw "path \"$(f 'M 0,250 C 150,205 300,290 450,245 C 530,222 580,232 617,240 L 617,298 L 0,298 Z')\"" \
       -fill 'rgba(255,255,255,0.10)' \
       -draw "path \"$(f 'M 0,272 C 170,240 330,300 617,262 L 617,298 L 0,298 Z')\"" \
       -blur "$(f 0x2)" \) -compose over -composite \
    \( "$work/mark-$percent.png" \) -geometry "$(n +64+92)" -compose over -composite \
    \( -size "$(n 617x298)" xc:none -font "$latin" -pointsize "$(f 74)" -fill 'rgba(0,70,170,0.45)' \
       -annotate "$(n +186+164)" 'Tolvane' -blur "$(f 0x3)" \) -compose over -composite \
    -font "$latin" -pointsize "$(f 74)" -fill white -annotate "$(n +184+160)" 'Tolvane' \
    -font "$cjk" -pointsize "$(f 24)" -fill 'rgba(255,255,255,0.92)' \
    -annotate "$(n +188+204)" '轻松安装 · 即刻开始' \
    -alpha off -depth 8 -define png:color-type=2 "${png_clean[@]}" PNG24:"$(named banner)"
}

# Close: a thin red cross, 12 x 12 at 100 %, centred in 20 x 20, anti-aliased edges.
close_picture() {
  convert -size "$(n 20x20)" xc:none -fill none -stroke 'rgb(216,30,6)' -strokewidth "$(f 2)" \
    -draw "line $(f '5,5 14.5,14.5')" -draw "line $(f '14.5,5 5,14.5')" \
    -depth 16 "${png_clean[@]}" PNG64:"$(named close)"
}

# Minimise: a white bar, columns 3 to 16 and rows 9 and 10 at 100 %, on whole
# pixels at every scale; a 4-bit palette with a transparent entry.
minimise_picture() {
  local left top right bottom
  read -r left top right bottom <<<"$(n '3 9 17 11')"
  convert -size "$(n 20x20)" xc:none -fill white -draw "rectangle $left,$top $((right - 1)),$((bottom - 1))" \
    -define png:bit-depth=4 -define png:color-type=3 "${png_clean[@]}" PNG8:"$(named minimise)"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for percent in 100 125 150 200; do
  banner
  close_picture
  minimise_picture
done

# Icon: one 64 x 64 image, 32 bits per pixel, in the banner's colours.
percent=100
mark "$work/mark.png"
convert -size 64x64 xc:none \
  \( -size 64x64 radial-gradient:"rgb(60,205,255)-$deep" \
     \( -size 64x64 xc:black -fill white -draw 'roundrectangle 0,0 63,63 14,14' \) \
     -alpha off -compose copy_opacity -composite \) -compose over -composite \
  \( "$work/mark.png" -resize 52x52 \) -geometry +6+7 -compose over -composite \
  -depth 8 -type TrueColorAlpha -define icon:auto-resize=64 "$work/icon.png"
convert "$work/icon.png" -depth 8 -type TrueColorAlpha ICO:icon.ico

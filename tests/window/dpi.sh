#!/usr/bin/env bash
# The installer window at a display scale of DPI dots per inch, the script's
# parameter (96 is 100 %, 144 is 150 %): its size and place, its labels at
# their boxes times the scale, the drive selector and 立即安装 where a click at
# their scaled centres finds them, and the banner drawn from the picture made
# for that scale, not a stretched one. At 96 DPI the window is also told that
# its scale changed (WM_DPICHANGED) to 150 % and back.
set -uo pipefail
. "$(dirname "$0")/window.sh"
dpi=${1:?usage: dpi.sh DPI}

# The pictures made for each scale; a DPI between them has none of its own.
declare -A banner_of=([96]=banner.png [120]=banner-125.png [144]=banner-150.png [192]=banner-200.png)

s() { tolvane_scaled "$1" "${2:-$dpi}"; }
# box L T W H [DPI]: the form's box L, T, W x H at DPI, as "LEFT TOP WIDTH HEIGHT" in pixels.
box() { echo "$(s "$1" "${5:-}") $(s "$2" "${5:-}") $(($(s $(($1 + $3)) "${5:-}") - $(s "$1" "${5:-}"))) $(($(s $(($2 + $4)) "${5:-}") - $(s "$2" "${5:-}")))"; }
# The labels: banner, panel, caption, install folder, progress bar.
labels_at() {
  local d=$1
  printf '%s\n' "$(box 1 1 615 298 "$d")" "$(box 1 299 615 128 "$d")" "$(box 24 320 56 40 "$d")" \
    "$(box 232 320 368 40 "$d")" "$(box 1 363 615 3 "$d")" | sort
}
labels_are_at() { tolvane_equal "$(labels_at "$1")" "$(window_spy children TolvaneLabel | cut -d' ' -f1-4 | sort)"; }

# banner_is PICTURE SHOT [DPI]: the banner label of the window in SHOT shows PICTURE from its top-left
# corner, where the two small buttons do not lie on it; shown_banner.png is what it shows.
banner_is() {
  local d=${3:-$dpi} l t w h hide
  read -r l t w h <<<"$(box 1 1 615 298 "$d")"
  # The buttons, 556, 8 to 608, 32, one pixel wider, in the label's coordinates.
  hide="rectangle $(($(s 556 "$d") - l - 1)),$(($(s 8 "$d") - t - 1)) $(($(s 608 "$d") - l)),$(($(s 32 "$d") - t))"
  convert "$2" -crop "${w}x$h+$l+$t" +repage -fill black -draw "$hide" "$TOLVANE_OUTPUT/shown_banner.png" &&
    convert "$1" -crop "${w}x$h+0+0" +repage -alpha off -fill black -draw "$hide" "$TOLVANE_OUTPUT/expected_banner.png" &&
    same_pixels "$TOLVANE_OUTPUT/expected_banner.png" "$TOLVANE_OUTPUT/shown_banner.png"
}

tolvane_check "the display is at $dpi DPI" tolvane_use_dpi "$dpi"
tolvane_check "drive D: is mapped as a fixed disk" window_map_drive D hd Data
tolvane_check "the server restarts" tolvane_restart_server
tolvane_check "the window appears" window_start
w=$(s 617) h=$(s 428)
tolvane_check "it is $w x $h, centred on the 1920 x 1080 screen" \
  tolvane_equal "$(((1920 - w) / 2)) $(((1080 - h) / 2)) $w $h" "$(tolvane_window_geometry "$WINDOW")"
tolvane_check "the labels lie at their boxes times the scale" labels_are_at "$dpi"
tolvane_check "the window is photographed" eval 'shot=$(window_steady start)'
tolvane_check "the banner shows ${banner_of[$dpi]}" banner_is "$TOLVANE_ROOT/assets/${banner_of[$dpi]}" "$shot"
if [ "$dpi" != 96 ]; then
  tolvane_check "which is not banner.png stretched" eval '
    convert "$TOLVANE_ROOT/assets/banner.png" -resize "$(s 617)x$(s 298)!" "$TOLVANE_OUTPUT/stretched.png" &&
    ! banner_is "$TOLVANE_OUTPUT/stretched.png" "$shot" 2>/dev/null'
fi

if [ "$dpi" = 96 ]; then
  # Told that its scale is now 150 %, with a place suggested: it takes the place and lays itself out.
  read -r x y _ < <(tolvane_window_geometry "$WINDOW")
  tolvane_check "WM_DPICHANGED to 144 DPI is answered" window_spy dpi-changed 144 100 50 "$(s 617 144)" "$(s 428 144)"
  tolvane_check "the window takes the suggested place" \
    tolvane_equal "1 0 100 50 $(s 617 144) $(s 428 144)" "$(window_spy state)"
  tolvane_check "the labels lie at their boxes at 144 DPI" labels_are_at 144
  tolvane_check "the banner shows banner-150.png" eval '
    wide=$(window_steady wide) && banner_is "$TOLVANE_ROOT/assets/banner-150.png" "$wide" 144'
  tolvane_check "WM_DPICHANGED back to 96 DPI, at the old place" window_spy dpi-changed 96 "$x" "$y" 617 428
  tolvane_check "the window is as it was, pixel for pixel" eval '
    back=$(window_steady back) && same_pixels "$shot" "$back"'
fi

# The drive selector: a click at its centre drops its list; a click on the first item, C:, takes it.
dropped_list() { xdotool search --onlyvisible --class tolvanesetup.exe | grep -vx "$WINDOW"; }
tolvane_check "a click at the drive selector's scaled centre drops its list down" eval '
  tolvane_click $(window_point $((($(s 88) + $(s 216)) / 2)) $((($(s 331) + $(s 351)) / 2))) &&
  list=$(wait_for 2 dropped_list)'
tolvane_check "a click on its first item" eval '
  count=$(window_spy items | grep -vc "^selected ") && read -r lx ly lw lh < <(tolvane_window_geometry "$list") &&
  tolvane_click $((lx + lw / 3)) $((ly + 1 + (lh - 2) / count / 2))'
tolvane_check "makes C:\\tolv the install folder" \
  wait_for 2 eval 'tolvane_equal "C:\\tolv" "$(window_caption $(s 232) $(s 320))"'


# 立即安装 at its scaled centre: the drive C: holds no payload, so the click shows the error box.
tolvane_check "a click at 立即安装's scaled centre starts an install" eval '
  tolvane_click $(window_point $((($(s 254) + $(s 366)) / 2)) $((($(s 382) + $(s 414)) / 2))) &&
  box=$(tolvane_find_msgbox Tolvane安装程序 10)'
tolvane_check "which fails for want of a payload and is dismissed" tolvane_dismiss_msgbox "$box"
tolvane_check "Esc ends the program" eval 'tolvane_key Escape && tolvane_wait_exit "$WINDOW_PID" 5'

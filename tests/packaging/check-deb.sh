#!/bin/sh
# Builds the Debian package from this build tree, unpacks it into a scratch
# root the way dpkg would lay it out, and checks what a user's system gets:
# the programs, the udev rule, the desktop entry, the icons, the AppStream data,
# the control fields, the maintainer scripts, the copyright file, the
# changelog, the manual pages and the shell completion; then lintian, which
# must find no error and no warning. Every date the package carries is the
# release date recorded beside the version in CMakeLists.txt.
#
#   check-deb.sh CPACK CPACK_CONFIG SCRATCH SOURCE_DIR VERSION APP_ID GUI "PNG_SIZES"
set -eu

cpack=$1 config=$2 scratch=$3 source_dir=$4 version=$5 app_id=$6 gui=$7 png_sizes=$8

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
contains() { case "$1" in *"$2"*) return 0;; *) return 1;; esac; }

# The release date, as CMakeLists.txt records it beside project(VERSION).
release_date=$(sed -n 's/^set(SERVOPROG_RELEASE_DATE \([0-9-]*\))$/\1/p' "$source_dir/CMakeLists.txt")
[ -n "$release_date" ] || fail "CMakeLists.txt records no SERVOPROG_RELEASE_DATE beside the version"

rm -rf "$scratch"
mkdir -p "$scratch"
"$cpack" --config "$config" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log" >&2
    echo "FAIL: cpack could not build the package" >&2
    exit 1
}
deb=$(ls "$scratch"/out/servoprog_*.deb 2>/dev/null || true)
[ -n "$deb" ] && [ -f "$deb" ] || { echo "FAIL: no servoprog_*.deb in $scratch/out" >&2; exit 1; }
case "$(basename "$deb")" in
    "servoprog_${version}_"*.deb) ;;
    *) fail "package file name $(basename "$deb") does not carry version $version";;
esac

# --- control fields -------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = servoprog ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', expected $version"
for name in Maintainer Homepage Description; do
    [ -n "$(field "$name")" ] || fail "control field $name is empty"
done
depends=$(field Depends)
wanted="libhidapi-hidraw0"
[ "$gui" = ON ] && wanted="$wanted libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins"
command -v dpkg-shlibdeps >/dev/null 2>&1 && wanted="$wanted libc6 libstdc++6"
for dep in $wanted; do
    contains ", $depends," ", $dep" || fail "Depends lacks $dep: $depends"
done

# --- maintainer scripts ---------------------------------------------------
dpkg-deb -e "$deb" "$scratch/control"
postinst=$scratch/control/postinst
if [ ! -x "$postinst" ]; then
    fail "postinst missing or not executable"
else
    # Pretend udev runs, with a udevadm that records its calls or fails.
    sed 's|\[ -S /run/udev/control \]|true|' "$postinst" >"$scratch/postinst-udev"
    grep -q '\[ -S /run/udev/control \]' "$postinst" || fail "postinst does not check for a running udev"
    mkdir -p "$scratch/stub-ok" "$scratch/stub-fail"
    printf '#!/bin/sh\necho "$*" >>"%s"\n' "$scratch/udevadm.calls" >"$scratch/stub-ok/udevadm"
    printf '#!/bin/sh\nexit 1\n' >"$scratch/stub-fail/udevadm"
    chmod +x "$scratch/stub-ok/udevadm" "$scratch/stub-fail/udevadm"

    PATH="$scratch/stub-ok:$PATH" sh "$scratch/postinst-udev" configure || fail "postinst failed with udev running"
    calls=$(cat "$scratch/udevadm.calls" 2>/dev/null || true)
    contains "$calls" "control --reload-rules" || fail "postinst did not reload the rules: '$calls'"
    contains "$calls" "trigger --subsystem-match=hidraw" || fail "postinst did not trigger hidraw: '$calls'"

    PATH="$scratch/stub-fail:$PATH" sh "$scratch/postinst-udev" configure || fail "a failing udevadm failed the install"
    PATH="$scratch/stub-fail:$PATH" sh "$postinst" configure || fail "postinst failed without a running udev"
fi

# --- installed tree -------------------------------------------------------
root=$scratch/root
dpkg -x "$deb" "$root"
top=$(cd "$root" && ls -A)
[ "$top" = usr ] || fail "package installs outside /usr: $top"

programs="servoctl servosim"
[ "$gui" = ON ] && programs="$programs servoprog"
for program in $programs; do
    bin=$root/usr/bin/$program
    if [ ! -x "$bin" ]; then
        fail "usr/bin/$program missing or not executable"
        continue
    fi
    shown=$(QT_QPA_PLATFORM=offscreen "$bin" --version 2>&1 | head -n 1) || true
    [ "$shown" = "$program $version" ] || fail "$program --version shows '$shown', expected '$program $version'"
done

rule=$root/usr/lib/udev/rules.d/60-servoprog.rules
cmp -s "$rule" "$source_dir/packaging/udev/60-servoprog.rules" || fail "udev rule missing or altered: $rule"

if [ "$gui" = ON ]; then
    desktop=$root/usr/share/applications/$app_id.desktop
    metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
    svg=$root/usr/share/icons/hicolor/scalable/apps/$app_id.svg

    if [ -f "$desktop" ]; then
        grep -qx 'Exec=servoprog' "$desktop" || fail "desktop entry does not start servoprog"
        grep -qx "Icon=$app_id" "$desktop" || fail "desktop entry does not name icon $app_id"
        desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
    else
        fail "desktop entry missing: $desktop"
    fi

    grep -q '<svg' "$svg" 2>/dev/null || fail "scalable icon missing: $svg"
    for size in $png_sizes; do
        png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
        # Width and height are the big-endian words at offsets 16 and 20 of the IHDR chunk.
        dims=$(od -An -tu1 -j16 -N8 "$png" 2>/dev/null | tr -s ' ' | sed 's/^ //') || true
        expected="0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256))"
        [ "$dims" = "$expected" ] || fail "icon $png is not ${size}x${size} (IHDR: $dims)"
    done

    if [ -f "$metainfo" ]; then
        grep -q "<id>$app_id</id>" "$metainfo" || fail "metainfo id is not $app_id"
        grep -q "<release version=\"$version\" date=\"$release_date\"" "$metainfo" ||
            fail "metainfo has no release $version dated $release_date"
        grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "metainfo names no project licence"
        grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
            fail "metainfo does not launch $app_id.desktop"
        grep -q '<content_rating' "$metainfo" || fail "metainfo has no content rating"
        grep -q '<screenshot' "$metainfo" || fail "metainfo has no screenshot"
        appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"
    else
        fail "AppStream metainfo missing: $metainfo"
    fi
fi

# --- copyright, changelog, manual pages, completion -------------------------
doc=$root/usr/share/doc/servoprog
if [ -f "$doc/copyright" ]; then
    head -n 1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "copyright is not in Debian's machine-readable format"
    grep -qx 'License: MIT' "$doc/copyright" || fail "copyright names no MIT licence"
    grep -q '^ Permission is hereby granted' "$doc/copyright" || fail "copyright lacks the licence text"
    grep -qx "Copyright: ${release_date%%-*} .*" "$doc/copyright" || fail "copyright is not of the release year"
else
    fail "no copyright file: $doc/copyright"
fi
# The package has no Debian revision: Debian calls it native, with changelog.gz.
if [ -f "$doc/changelog.gz" ]; then
    entry=$(gzip -dc "$doc/changelog.gz")
    [ "$(printf '%s\n' "$entry" | head -n 1)" = "servoprog ($version) unstable; urgency=medium" ] ||
        fail "changelog does not open with version $version: $(printf '%s\n' "$entry" | head -n 1)"
    signed=$(LC_ALL=C date -u -d "$release_date" '+%a, %d %b %Y 00:00:00 +0000')
    printf '%s\n' "$entry" | grep -q "^ -- .*>  $signed\$" || fail "changelog entry is not dated $signed"
else
    fail "no changelog: $doc/changelog.gz"
fi
for program in $programs; do
    page=$root/usr/share/man/man1/$program.1.gz
    gzip -dc "$page" 2>/dev/null | grep -q "^\.TH $(echo "$program" | tr '[:lower:]' '[:upper:]') 1 \"$release_date\"" ||
        fail "no manual page of $program dated $release_date: $page"
done
bash_completion=$root/usr/share/bash-completion/completions/servoctl
zsh_completion=$root/usr/share/zsh/vendor-completions/_servoctl
grep -q '^complete -F _servoctl servoctl$' "$bash_completion" 2>/dev/null ||
    fail "no bash completion for servoctl: $bash_completion"
head -n 1 "$zsh_completion" 2>/dev/null | grep -qx '#compdef servoctl' ||
    fail "no zsh completion for servoctl: $zsh_completion"

# --- lintian -------------------------------------------------------------
# Errors and warnings fail the package; overrides, each with its reason, would
# be shipped in usr/share/lintian/overrides/servoprog.
if command -v lintian >/dev/null 2>&1; then
    lintian_status=0
    lintian --fail-on error,warning --display-info "$deb" >"$scratch/lintian.log" 2>&1 || lintian_status=$?
    grep -v 'running with root privileges' "$scratch/lintian.log" >&2 || true
    [ "$lintian_status" -eq 0 ] || fail "lintian finds errors or warnings in $(basename "$deb")"
else
    fail "lintian is missing (scripts/install-deps installs it)"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures packaging check(s) failed" >&2
    exit 1
fi
echo "package $(basename "$deb") checked"

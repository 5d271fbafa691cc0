#!/bin/sh
# The Windows installer under wine, in a fresh prefix: a silent install puts
# the programs, the Start-menu entries and the uninstall entry in place and
# the installed servoctl.exe runs; /PATH puts the folder on the system PATH;
# the silent uninstall takes all of it away again, the PATH entry too. The
# portable archive holds the same programs.
#   check-windows-installer.sh SETUP.exe PORTABLE.zip WINE-RUN SCRATCH VERSION
set -eu
setup=$1 zip=$2 wine_run=$3 scratch=$4 version=$5

fail() { printf 'FAIL: %s\n' "$*" >&2; exit 1; }

rm -rf "$scratch"
mkdir -p "$scratch"
prefix="$scratch/wineprefix"
export WINEPREFIX="$prefix"
# The prefix's wine processes end by themselves after a good run; after a
# failure they are stopped.
on_exit() {
    status=$?
    [ "$status" -eq 0 ] || wineserver -k 2>/dev/null
    exit "$status"
}
trap on_exit EXIT
trap 'exit 1' INT TERM
"$wine_run" "$prefix"

drive_c="$prefix/drive_c"
menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/servoprog"
env_key='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\servoprog'
cp "$setup" "$scratch/setup.exe"

system_path() {
    "$wine_run" "$prefix" reg query "$env_key" /v PATH 2>/dev/null | tr -d '\r' | grep -i 'PATH' || true
}
windows_dir() { printf 'C:\\%s\n' "$1" | tr / "\\\\"; }
on_path() { system_path | grep -qiF "$1"; }
registered() { "$wine_run" "$prefix" reg query "$uninstall_key" /v DisplayVersion >/dev/null 2>&1; }

# One round: install into C:\<dir> with the options (no /D for Program
# Files), check, uninstall, check. (/D takes no quotes, and wine quotes an
# argument with a space: the folders named here have none.)
round() {
    dir=$1
    shift
    path_before=$(system_path)
    installed="$drive_c/$dir"
    case "$dir" in
        "Program Files/"*) "$wine_run" "$prefix" "$scratch/setup.exe" /S "$@";;
        *) "$wine_run" "$prefix" "$scratch/setup.exe" /S "$@" "/D=C:\\$dir";;
    esac || fail "the installer failed ($*)"
    wineserver -w
    for file in servoprog.exe servoctl.exe uninstall.exe LICENSE-fonts.txt; do
        [ -f "$installed/$file" ] || fail "$file was not installed into C:\\$dir"
    done
    [ -f "$menu/servoprog.lnk" ] || fail "no Start-menu entry"
    [ -f "$menu/Uninstall servoprog.lnk" ] || fail "no Start-menu entry for the uninstaller"
    registered || fail "no entry in Windows' list of programs"
    out=$(cd "$scratch" && "$wine_run" "$prefix" "$installed/servoctl.exe" --version | tr -d '\r')
    [ "$out" = "servoctl $version" ] || fail "the installed servoctl.exe --version said '$out'"
    case " $* " in
        *" /PATH "*) on_path "$(windows_dir "$dir")" || fail "/PATH did not put C:\\$dir on the PATH: $(system_path)";;
        *) on_path "$(windows_dir "$dir")" && fail "C:\\$dir is on the PATH without /PATH";;
    esac

    "$wine_run" "$prefix" "$installed/uninstall.exe" /S || fail "the uninstaller failed"
    wineserver -w   # it runs from a copy of itself, which ends later
    [ ! -e "$installed" ] || fail "C:\\$dir is still there after the uninstall: $(ls "$installed")"
    [ ! -e "$menu" ] || fail "the Start-menu folder is still there after the uninstall"
    registered && fail "the entry in Windows' list of programs is still there after the uninstall"
    on_path "$(windows_dir "$dir")" && fail "C:\\$dir is still on the PATH after the uninstall: $(system_path)"
    [ "$(system_path)" = "$path_before" ] || fail "the PATH was '$path_before', after the uninstall '$(system_path)'"
    echo "ok: install with [$*] into C:\\$dir and uninstall"
}

round servoprog-test /PATH
round "Program Files/servoprog"

# The portable archive: the same programs, in one folder.
listing=$(unzip -Z1 "$zip")
for file in servoprog.exe servoctl.exe LICENSE-fonts.txt; do
    echo "$listing" | grep -qx "servoprog-$version/$file" || fail "$file is not in the portable archive"
done
echo "ok: the portable archive"
wineserver -w

#!/bin/sh
# The hid transport end to end through a Linux kernel: boots Debian's own
# kernel under qemu (TCG) with a small initramfs holding servosim, servoctl and
# the HID modules, and runs guest-session.sh there: servosim --uhid makes the
# adapter a virtual USB HID device, servoctl programs it through hidraw.
#
#   run-kernel-test.sh SOURCE_DIR WORK_DIR SERVOSIM SERVOCTL
#
# The guest prints "VM-RESULT: PASS" or "VM-RESULT: FAIL ..." on its serial
# console, which is what decides (qemu's exit status carries no result).
# Exit 77 (skipped) when qemu, busybox-static, cpio, kmod or the kernel cannot be
# had, except under CI, where that is a failure.
set -u

source_dir=$1 work=$2 servosim=$3 servoctl=$4
vm_timeout=${SERVOPROG_VM_TIMEOUT:-180}

unavailable() {
    echo "kernel test: $*" >&2
    if [ -n "${CI:-}" ]; then
        echo "kernel test: FAIL (CI must be able to run it; scripts/install-deps --kernel installs what it needs)" >&2
        exit 1
    fi
    echo "kernel test: skipped; run scripts/install-deps --kernel (as root) to enable it" >&2
    exit 77
}

PATH="$PATH:/sbin:/usr/sbin"
for tool in qemu-system-x86_64 cpio gzip modprobe depmod; do
    command -v "$tool" >/dev/null 2>&1 || unavailable "$tool is not installed"
done
[ -x /bin/busybox ] && LC_ALL=C ldd /bin/busybox 2>&1 | grep -q "not a dynamic" ||
    unavailable "the static busybox (busybox-static) is not installed"

kernel_dir=$("$source_dir/scripts/fetch-test-kernel") || unavailable "Debian's kernel could not be fetched"
vmlinuz=$(ls "$kernel_dir"/boot/vmlinuz-* | head -n 1)

rm -rf "$work"
mkdir -p "$work"

# A firmware file for the update, made with the tool itself.
printf '@0102SRV850  \r\n$0010\r\n:10100000000102030405060708090A0B0C0D0E0F68\r\n:00000001FF\r\n' > "$work/fw.txt"
"$servoctl" pack "$work/fw.txt" "$work/fw.sfw" || { echo "kernel test: servoctl pack failed" >&2; exit 1; }

"$source_dir/scripts/build-vm-image" --kernel-dir "$kernel_dir" \
    --module uhid --module hid-generic \
    --program "$servosim" --program "$servoctl" \
    --file "$work/fw.sfw=/test/fw.sfw" \
    --run "$source_dir/tests/kernel/guest-session.sh" \
    "$work/initramfs.cpio.gz" || { echo "kernel test: building the VM image failed" >&2; exit 1; }

console="$work/console.log"
echo "kernel test: booting $(basename "$vmlinuz") (TCG, at most $vm_timeout s)"
start=$(date +%s)
# /dev/kvm exists on the build machines but cannot run a guest: TCG only.
timeout --kill-after=10 "$vm_timeout" qemu-system-x86_64 \
    -accel tcg -cpu max -m 512M -smp 1 \
    -nodefaults -display none -monitor none -serial "file:$console" -no-reboot \
    -kernel "$vmlinuz" -initrd "$work/initramfs.cpio.gz" \
    -append "console=ttyS0 panic=-1 quiet loglevel=3" < /dev/null
qemu_status=$?
echo "kernel test: the VM ran $(( $(date +%s) - start )) s"

if grep -q "^VM-RESULT: PASS" "$console" && ! grep -q "^VM-RESULT: FAIL" "$console"; then
    grep "^kernel test:" "$console"
    echo "kernel test: PASS"
    exit 0
fi
cat "$console"
if [ "$qemu_status" -eq 124 ] || [ "$qemu_status" -eq 137 ]; then
    echo "kernel test: FAIL: the VM did not finish within $vm_timeout s" >&2
else
    echo "kernel test: FAIL (qemu exit status $qemu_status)" >&2
fi
exit 1

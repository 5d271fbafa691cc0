#!/bin/sh
# Runs inside the test VM (busybox sh, no udev): servosim --uhid makes the
# simulated adapter a HID device in the kernel, and servoctl finds, opens and
# programs it through hidapi's hidraw backend as it would the USB adapter.
# Exit status 0 only when every step behaved; the first failure ends the run.

PRODUCT="Kernel Test Adapter"
FIRMWARE=/test/fw.sfw

step() { echo "kernel test: $*"; }
fail() {
    echo "kernel test: FAILED: $*"
    for f in /tmp/*.err /tmp/servosim*.log; do
        [ -s "$f" ] && { echo "--- $f"; cat "$f"; }
    done
    exit 1
}

# Seconds since boot with centiseconds, for time bounds.
now() { cut -d' ' -f1 /proc/uptime; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }
elapsed_over() { awk -v a="$1" -v b="$(now)" -v limit="$2" 'BEGIN { exit !(b - a > limit) }'; }

hidraw_nodes() { ls /sys/class/hidraw 2>/dev/null; }

# The device shows up some tens of milliseconds after servosim creates it.
wait_for_adapter() {  # [COUNT]: until there are COUNT nodes (default 1)
    start=$(now)
    while [ "$(hidraw_nodes | wc -l)" -lt "${1:-1}" ]; do
        elapsed_over "$start" 5 && fail "fewer than ${1:-1} hidraw nodes 5 s after servosim started"
        usleep 20000
    done
}

wait_for_no_adapter() {
    start=$(now)
    while [ -n "$(hidraw_nodes)" ]; do
        elapsed_over "$start" 5 && fail "the hidraw node stayed after servosim ended"
        usleep 20000
    done
}

start_servosim() {  # LOGNAME ARGS...
    log=/tmp/$1.log
    shift
    servosim --uhid --product "$PRODUCT" -v "$@" > "$log" 2>&1 &
    SIM=$!
    wait_for_adapter
}

stop_servosim() {
    kill "$SIM"
    wait "$SIM"
    status=$?
    [ "$status" -eq 0 ] || fail "servosim ended with status $status"
    wait_for_no_adapter
}

# ctl EXPECTED NAME ARGS...: servoctl on the hid device ($DEVICE), bounded by a hard timeout.
DEVICE=hid
ctl() {
    expected=$1
    name=$2
    shift 2
    t0=$(now)
    timeout 60 servoctl --device "$DEVICE" --timeout 3000 "$@" > "/tmp/$name.out" 2> "/tmp/$name.err"
    status=$?
    step "servoctl --device $DEVICE $* -> exit $status ($(since "$t0") s)"
    [ "$status" -eq "$expected" ] || fail "servoctl $*: expected exit status $expected, got $status"
}

expect_in() {  # NAME FILE-SUFFIX TEXT
    grep -qF -- "$3" "/tmp/$1.$2" || fail "$1: '$3' missing from its std$2"
}

wait_for_text() {  # FILE TEXT: until TEXT shows in FILE, at most 20 s
    start=$(now)
    until grep -qF -- "$2" "$1" 2>/dev/null; do
        elapsed_over "$start" 20 && fail "'$2' did not show in $1 within 20 s"
        usleep 50000
    done
}

[ -c /dev/uhid ] || fail "/dev/uhid is missing (uhid module not loaded?)"

step "identify, read, write, default and update on the adapter in the kernel"
start_servosim servosim
node=$(hidraw_nodes | head -n 1)
uevent=/sys/class/hidraw/$node/device/uevent
grep -qx "HID_ID=0003:00000471:000013AA" "$uevent" || fail "$node is not a USB 0471:13AA device: $(cat "$uevent")"
grep -qx "HID_NAME=$PRODUCT" "$uevent" || fail "$node has another name: $(cat "$uevent")"
[ -c "/dev/$node" ] || fail "/dev/$node is missing"
step "found /dev/$node"

ctl 0 info info
expect_in info out "adapter: $PRODUCT"
expect_in info out "model: 850"
expect_in info out "firmware: V010602"

ctl 0 read read -o /tmp/factory.svo
expect_in read out "angle: 128"
expect_in read err "Success read parameter!"
[ "$(wc -c < /tmp/factory.svo)" -eq 95 ] || fail "read -o saved $(wc -c < /tmp/factory.svo) bytes, not 95"

ctl 0 write write --set angle=100 --set neutral=-5 --verify
expect_in write err "Success write parameter!"
expect_in write err "Verify: OK"
ctl 0 read-written read
expect_in read-written out "angle: 100"
expect_in read-written out "neutral: -5"

ctl 0 default default
expect_in default err "Success to default!"
ctl 0 read-default read -o /tmp/default.svo
expect_in read-default out "angle: 128"
cmp -s /tmp/factory.svo /tmp/default.svo || fail "the block after default differs from the factory block"

ctl 0 write-file write /tmp/factory.svo
expect_in write-file err "Success write parameter!"

ctl 0 update update "$FIRMWARE"
expect_in update err "Boot Version:V1.0"
expect_in update err "Success Update!"
ctl 0 info-after-update info
expect_in info-after-update out "model: 850"

stop_servosim
grep -q "ignored .* output reports" /tmp/servosim.log && fail "servosim ignored reports: $(tail -n 1 /tmp/servosim.log)"
ctl 3 no-adapter info

step "unplug in the middle of writing the parameter block"
# Requests 7 and 8 are the write's two chunks; the adapter goes away as the second arrives.
start_servosim servosim-unplug --unplug-at 8
start=$(now)
timeout 60 servoctl --device hid --timeout 20000 write --set angle=90 > /tmp/unplug.out 2> /tmp/unplug.err
status=$?
step "servoctl write during the unplug -> exit $status ($(since "$start") s)"
[ "$status" -eq 1 ] || fail "write through an unplug: expected exit status 1, got $status"
expect_in unplug err "Can't write parameter!"
# A 20 s reply timeout: only noticing the unplug itself ends this early.
elapsed_over "$start" 8 && fail "servoctl took longer than 8 s to notice the unplug"
grep -q "unplug" /tmp/servosim-unplug.log || fail "servosim did not unplug the adapter"
# servosim put the adapter back on the bus, as after a replug.
wait_for_adapter
ctl 0 info-after-replug info
stop_servosim

step "a second program on the adapter is turned away while the first holds it"
# No servo in the adapter: the station holds the adapter, waiting for one.
start_servosim servosim-shared --model none
servoctl --device hid --timeout 3000 batch /tmp/factory.svo > /tmp/holder.out 2> /tmp/holder.err &
holder=$!
wait_for_text /tmp/holder.err "Waiting for servo 1"
ctl 3 in-use info
expect_in in-use err "Error: the adapter is in use by another program"
grep -q "servo: none" /tmp/in-use.out && fail "the second program reached the adapter"
ctl 0 list-held list
expect_in list-held out "$PRODUCT  in use"
# Ctrl-C ends the station between servos; it lets go of the adapter.
kill -INT "$holder"
wait "$holder"
status=$?
[ "$status" -eq 0 ] || fail "the holding station ended with status $status"
expect_in holder out "Total: 0 programmed"
ctl 0 after-holder info
expect_in after-holder out "adapter: $PRODUCT"
expect_in after-holder out "servo: none"
stop_servosim

step "two adapters: list sees both, a serial number reaches its own, a station runs on each"
servosim --uhid --product "$PRODUCT" --serial KT-A --name ALPHA -v > /tmp/servosim-a.log 2>&1 &
SIM_A=$!
# The second one is left in update mode: listing must not switch it.
servosim --uhid --product "$PRODUCT" --serial KT-B --name BRAVO --mode 0 -v > /tmp/servosim-b.log 2>&1 &
SIM_B=$!
wait_for_adapter 2
ctl 0 list list
expect_in list out "  KT-A  $PRODUCT  mode 6"
expect_in list out "  KT-B  $PRODUCT  mode 0"
[ "$(wc -l < /tmp/list.out)" -eq 2 ] || fail "list shows $(wc -l < /tmp/list.out) lines, not 2"
grep -q "^> 04 90" /tmp/servosim-b.log && fail "list switched the mode of adapter KT-B"
ctl 0 list-json list --json
expect_in list-json out '"serial":"KT-A","product":"'"$PRODUCT"'","mode":6,"state":"free"}'
path_b=$(grep "  KT-B  " /tmp/list.out | cut -d' ' -f1)
DEVICE=hid:serial=KT-B
ctl 0 info-b info
expect_in info-b out "name: BRAVO"
DEVICE=hid:path=$path_b
ctl 0 info-path-b info
expect_in info-path-b out "name: BRAVO"
DEVICE=hid:serial=KT-A
ctl 0 info-a info
expect_in info-a out "name: ALPHA"
DEVICE=hid:serial=KT-C
ctl 3 info-c info
expect_in info-c err "Error: no programming adapter found with serial number KT-C"
DEVICE=hid

# A station on each adapter; pulling one out ends its station only.
servoctl --device hid --timeout 3000 batch /tmp/factory.svo --each-adapter --log /tmp/two.csv \
    > /tmp/two.out 2> /tmp/two.err &
stations=$!
wait_for_text /tmp/two.err "[KT-A] Remove servo"
wait_for_text /tmp/two.err "[KT-B] Remove servo"
kill "$SIM_A"
wait "$SIM_A"
wait_for_text /tmp/two.err "[KT-A] Error: the adapter went away"
kill -0 "$stations" 2>/dev/null || fail "the station on KT-B ended with the one on KT-A"
kill -INT "$stations"
wait "$stations"
status=$?
step "servoctl batch --each-adapter -> exit $status"
[ "$status" -eq 0 ] || fail "batch --each-adapter ended with status $status"
expect_in two out "Total: 2 programmed, 2 passed, 0 failed"
grep -q "^\[KT-A\] #[12]  ALPHA .* PASS" /tmp/two.out || fail "no PASS line for KT-A: $(cat /tmp/two.out)"
grep -q "^\[KT-B\] #[12]  BRAVO .* PASS" /tmp/two.out || fail "no PASS line for KT-B: $(cat /tmp/two.out)"
grep -q '"ALPHA",.*,"KT-A","' /tmp/two.csv || fail "no log row for KT-A: $(cat /tmp/two.csv)"
grep -q '"BRAVO",.*,"KT-B","' /tmp/two.csv || fail "no log row for KT-B: $(cat /tmp/two.csv)"
kill "$SIM_B"
wait "$SIM_B"
wait_for_no_adapter

step "all steps passed"
exit 0

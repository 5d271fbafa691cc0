#!/bin/sh
# Writes the seed inputs of every fuzz target into fuzz/corpus/<target>/.
# Seeds are small inputs that reach the code's main paths; the fuzzer mutates
# them. Inputs that once crashed a target are kept beside them as crash-*
# files and are not touched here.
#
#   fuzz/make-seeds.sh [BUILD_DIR]    (default build-fuzz; the controller's
#                                     seeds are recorded by its
#                                     make_controller_seeds program)
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-fuzz}"
corpus="$root/fuzz/corpus"

seed() {  # seed TARGET NAME: standard input becomes the file
    mkdir -p "$corpus/$1"
    cat > "$corpus/$1/$2"
}

# A parameter block: 95 bytes counting up from $1 (octal escapes for printf).
block() {
    i=0
    while [ $i -lt 95 ]; do
        # shellcheck disable=SC2059 # the format is the byte's own octal escape
        printf "\\$(printf '%03o' $(( ($1 + i * 7) % 256 )))"
        i=$((i + 1))
    done
}

# --- firmware text ---
# shellcheck disable=SC2016 # the $ marks erase lines
printf '@0102SRV850\r\n$0010\r\n:10000000303132333435363738393A3B3C3D3E3F78\r\n$0020\r\n:0300200041424317\r\n:00000001FF\r\n' |
    seed fuzz_firmware_text sound
printf '@0102SRV850\n:1100000030313233343536373839303132333435367D\n:00000001FF\n' | seed fuzz_firmware_text seventeen-bytes
printf '@0102SRV850\n:120000003031323334353637383930313233343536370E\n' | seed fuzz_firmware_text eighteen-bytes
printf '@0102SRV850\r:03002000414243D5\r' | seed fuzz_firmware_text bad-checksum

# --- cipher file: case byte 0 any file, 1 sound header over a length, 2 round trip ---
{ printf '\000'; block 3; } | seed fuzz_aes_file any-file
{ printf '\001'; printf 'kkkkkkkkkkkkkkkk'; block 9; printf '\024\000\000\200'; } | seed fuzz_aes_file header-length-20
printf '\002kkkkkkkkkkkkkkkk@0102SRV850\r\n:00000001FF\r\n' | seed fuzz_aes_file round-trip
printf '\012kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkhello' | seed fuzz_aes_file round-trip-key-32

# --- parameter files: the block, the assignments, then length (95) and model bytes ---
{ block 0; printf 'angle=120\nneutral=-3\noverload=on\nl1-pwm=55\nl1-time=2.0'; printf '\137\000'; } | seed fuzz_svo standard
{ block 40; printf 'inversion=on\npower=200'; printf '\137\001'; } | seed fuzz_svo compact
{ printf 'short'; printf 'ssr=on\nlost-signal=keep-position'; printf '\005\000'; } | seed fuzz_svo short-file

# --- device URIs ---
printf 'hid' | seed fuzz_device_uri hid
printf 'sim:model=855,mode=0' | seed fuzz_device_uri sim
printf 'unix:/nonexistent/servosim.sock' | seed fuzz_device_uri unix

# --- simulator options, then servo script lines ---
printf 'model=855,mode=0,product=Servo Programmer 1.2,fw=010602,boot=V1.0,module=0102\nplug 850\nsleep 5\nunplug\nmode 6\nquit' |
    seed fuzz_sim_options options-and-script
printf 'name=ABCDEFGH,date=2021-8-1,flip=12:FF,noservo=error,seed=7,silent-after=9,unplug-after=30\nwait-exchanges 3\nadapter-unplug\nadapter-plug' |
    seed fuzz_sim_options faults
printf 'vid=0471,pid=13AA,challenge=000102030405060708090A0B0C0D0E0F101112131415\nplug 855,name=X' | seed fuzz_sim_options challenge

# --- firmware keys ---
printf '6B6B6B6B6B6B6B6B6B6B6B6B6B6B6B6B' | seed fuzz_firmware_key default
printf '00112233445566778899aabbccddeeff' | seed fuzz_firmware_key lower-case
printf '0011223344556677889900aabbccddee1' | seed fuzz_firmware_key one-digit-too-many

# --- adapter greetings ---
printf 'HID 0471 13AA Servo Programmer 1.1\n' | seed fuzz_adapter_greeting adapter
printf 'HID 0471 13AA\r\n' | seed fuzz_adapter_greeting no-product
{ printf 'HID 0471 13AA Servo Programmer 1.2\n'; block 1; } | seed fuzz_adapter_greeting early-reply

# --- controller: sessions recorded from the simulated adapter ---
"$build/fuzz/make_controller_seeds" "$corpus/fuzz_controller"

#!/bin/sh
# How much the place of the C library's trigonometric kernels alone moves the
# program's cost: the same program linked with __kernel_cosl at each of the
# eight places 16 bytes apart modulo 128 (the build's own padding step), each
# then measured against cat with the pairing program, for ten and for a
# hundred charts, in turns so that slow spells of the machine fall on all.
#
#   tools/layout_spread.sh [PAIRS] [ROUNDS]     (defaults 61 and 3; from the source folder)
#
# Builds in build-layout/; prints, for each offset, the median of the
# rounds' median ratios and of their median times.
set -eu

pairs=${1:-61}
rounds=${2:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --build build --target pair_with_cat >/dev/null
offsets="0 16 32 48 64 80 96 112"
for offset in $offsets; do
  scripts/configure . build-layout "-DTAVIR_KERNEL_OFFSET=$offset" >/dev/null
  cmake --build build-layout --target tavir >/dev/null
  cp build-layout/tavir "$work/tavir-$offset"
done

for round in $(seq "$rounds"); do
  for offset in $offsets; do
    for charts in 10 100; do
      build/pair_with_cat --charts "$charts" "$work/tavir-$offset" "$pairs" "$work" >"$work/out"
      ratio=$(sed -n 's/^median ratio \([0-9.]*\)$/\1/p' "$work/out")
      time=$(sed -n 's/^median program \([0-9.]*\) us.*/\1/p' "$work/out")
      echo "$offset $charts $ratio $time" >>"$work/results"
    done
  done
done

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
printf '%-7s %-22s %-22s\n' offset "ten charts: ratio, us" "a hundred: ratio, us"
for offset in $offsets; do
  line=$(printf '%-7s' "$offset")
  for charts in 10 100; do
    ratio=$(awk -v o="$offset" -v c="$charts" '$1 == o && $2 == c {print $3}' "$work/results" | median)
    time=$(awk -v o="$offset" -v c="$charts" '$1 == o && $2 == c {print $4}' "$work/results" | median)
    line="$line $(printf '%-22s' "$ratio, $time")"
  done
  echo "$line"
done

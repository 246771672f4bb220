#!/usr/bin/env bash
# A Release build holds no path of the machine it was built on: two checkouts in folders of
# different names and depths give the same stripped program, and neither program carries its
# checkout's or build folder's path. Both are configured with GoogleTest made unfindable, so
# this also shows that -DBUILD_TESTING=OFF builds the program without it; and where the machine
# allows a network namespace of its own, the builds run without a network, which shows that
# building downloads nothing.
source "$(dirname "$0")/../lib/package.sh" "$@"

offline=()
if unshare -n true 2>/dev/null; then
  offline=(unshare -n)
fi

checkouts=("$WORK/one/marvoc" "$WORK/second-checkout/deeper/elsewhere")
for checkout in "${checkouts[@]}"; do
  mkdir -p "$checkout"
  tar -C "$SOURCE" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$checkout" -xf -
  if ! { "${offline[@]}" cmake -S "$checkout" -B "$checkout/build" -DCMAKE_BUILD_TYPE=Release \
           -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON &&
         "${offline[@]}" cmake --build "$checkout/build" -j 4; } >"$WORK/build.log" 2>&1; then
    cat "$WORK/build.log" >&2
    fail "Release build in $checkout"
  fi
  strip -o "$checkout/marvoc.stripped" "$checkout/build/marvoc"
  for folder in "$checkout" "$WORK"; do
    if grep -q -a -F "$folder" "$checkout/build/marvoc"; then
      fail "the program built in $checkout holds the path $folder"
    fi
  done
done
if [ ${#offline[@]} -gt 0 ]; then
  echo "ok: both built without a network"
else
  echo "note: no network namespace allowed here; the builds ran with the network"
fi
echo "ok: no build path in either program"
cmp "${checkouts[0]}/marvoc.stripped" "${checkouts[1]}/marvoc.stripped" ||
  fail "the two checkouts give different stripped programs"
echo "ok: the same stripped program from both checkouts ($(stat -c %s "${checkouts[0]}/marvoc.stripped") bytes)"
echo "reproducible_build: ok"

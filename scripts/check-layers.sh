#!/usr/bin/env bash
# check-layers.sh SRC_DIR: the folders of the program form layers, and a file
# may include only from its own folder and the folders below it. Prints every
# include that reaches upward (or into a folder this list does not know), and
# every system header or system test outside src/platform, and exits 1 when
# there is one. Run as a test, so a change that tangles the
# layers fails `make test` the day it is made.
set -euo pipefail
src=${1:-src}

# Each folder and what it may use besides itself, lowest first.
declare -A below=(
  [platform]=""
  [shell]="platform"
  [storage]="platform shell"
  [testbuild]="platform shell storage"
  [answer]="platform shell storage testbuild"
  [windows]="platform shell storage testbuild bank answer"
  [feedback]="platform shell storage testbuild bank answer windows"
  [browser]="platform shell storage testbuild bank answer windows feedback"
  [bank]="platform shell storage testbuild"
  [app]="platform shell storage testbuild answer windows feedback browser bank"
)

bad=0
for dir in "$src"/*/; do
  folder=$(basename "$dir")
  if [[ -z ${below[$folder]+set} ]]; then
    echo "$dir: a folder the layer order does not name; add it to scripts/check-layers.sh"
    bad=1
    continue
  fi
  allowed=" $folder ${below[$folder]} "
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    text=${rest#*:}
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^/"]+)\/.*/\1/' <<<"$text")
    if [[ $allowed != *" $target "* ]]; then
      echo "$file:$line: $folder may not include from $target:$text"
      bad=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^/"]+/' "$dir" || true)
done

# Only the platform layer knows which system it runs on: elsewhere no system
# header is included and no system is asked for.
while IFS= read -r hit; do
  echo "$hit: only src/platform may depend on the system"
  bad=1
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*(include[[:space:]]*<(unistd|fcntl|sys/[a-z_]+|windows|winsock2|ws2tcpip|iphlpapi|shellapi|shlobj|iconv|fontconfig/fontconfig|dirent|signal|spawn|poll|netinet/[a-z_]+|arpa/inet|netdb|pwd|io|direct)\.h>|include[[:space:]]*<csignal>|(if|ifdef|ifndef|elif).*(_WIN32|__linux__|__unix__|__APPLE__))' \
  --include='*.cpp' --include='*.h' "$src" | grep -v "^$src/platform/" || true)
exit $bad

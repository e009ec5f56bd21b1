#!/usr/bin/env bash
# make-deb.sh BUILD SHIPPED OUT_DIR: the Debian package
# OUT_DIR/lorvane_<version>-1_amd64.deb of the program built in BUILD with the
# shipped files laid out in SHIPPED (scripts/make-home.sh). The files go
# where `make install PREFIX=/usr` puts them (scripts/install.sh, the one
# place that says so); the package adds the AppStream metainfo, the copyright
# file, the Debian changelog and the control data, with the library
# dependencies found by dpkg-shlibdeps. <version> is the line of VERSION.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd); shipped=$(cd "$2" && pwd); mkdir -p "$3"; out=$(cd "$3" && pwd)
cd "$root"
version=$(head -n1 VERSION)
debversion=$version-1
# Dates in the package follow the sources, so the same sources give the same package.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
maintainer=$(sed -n 's/^Maintainer: //p' packaging/debian/control.in)

work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
stage=$work/lorvane
bash scripts/install.sh "$build" "$shipped" /usr "$stage" >/dev/null
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$stage/usr/bin/lorvane" "$stage/usr/bin/lorvane-bank"

sed "s/@VERSION@/$version/; s/@DATE@/$(date -u -d "@$SOURCE_DATE_EPOCH" +%F)/" desktop/lorvane.metainfo.xml \
  > "$work/lorvane.metainfo.xml"
# The ID is the desktop file's name (see the file), which the validator only notes.
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --override=cid-desktopapp-is-not-rdns=info "$work/lorvane.metainfo.xml" >/dev/null ||
    { appstreamcli validate --no-net "$work/lorvane.metainfo.xml" >&2 || true; exit 1; }
fi
install -Dm644 "$work/lorvane.metainfo.xml" "$stage/usr/share/metainfo/lorvane.metainfo.xml"

doc=$stage/usr/share/doc/lorvane
install -Dm644 packaging/debian/copyright "$doc/copyright"
# The chart library in the pages comes from npm with its own licence.
chart_license=node_modules/chart.js/LICENSE.md
if [[ -f $stage/usr/share/lorvane/Menu/js/lib/chart.umd.js && -f $chart_license ]]; then
  {
    printf '\nFiles: usr/share/lorvane/Menu/js/lib/chart.umd.js\n'
    printf 'Copyright: %s\n' "$(sed -n 's/^Copyright (c) //p' "$chart_license" | head -n1)"
    printf 'License: Expat\n'
    sed -n '/^Permission is hereby granted/,$p' "$chart_license" | fold -s -w 78 | sed 's/ *$//; s/^$/./; s/^/ /'
  } >> "$doc/copyright"
fi
{
  printf 'lorvane (%s) unstable; urgency=medium\n\n' "$debversion"
  printf '  * Lorvane %s.\n\n' "$version"
  printf ' -- %s  %s\n' "$maintainer" "$(date -u -R -d "@$SOURCE_DATE_EPOCH")"
} | gzip -9n > "$doc/changelog.Debian.gz"
chmod 644 "$doc/changelog.Debian.gz"

install -Dm644 packaging/debian/lintian-overrides "$stage/usr/share/lintian/overrides/lorvane"
for page in lorvane lorvane-bank; do
  install -d "$stage/usr/share/man/man1"
  gzip -9n < "packaging/debian/$page.1" > "$stage/usr/share/man/man1/$page.1.gz"
done

# Everything is readable by all, only the programs are executable.
find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod 644 {} +
chmod 755 "$stage/usr/bin/lorvane" "$stage/usr/bin/lorvane-bank"

# dpkg-shlibdeps reads the package list of a source tree: a minimal one here.
mkdir -p "$work/src/debian"
printf 'Source: lorvane\n\nPackage: lorvane\nArchitecture: amd64\n' > "$work/src/debian/control"
shlibs=$(cd "$work/src" && dpkg-shlibdeps -O "$stage/usr/bin/lorvane" "$stage/usr/bin/lorvane-bank" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')
[[ -n $shlibs ]] || { echo "make-deb: dpkg-shlibdeps found no libraries" >&2; exit 1; }
size=$(du -sk --apparent-size "$stage/usr" | cut -f1)

mkdir -p "$stage/DEBIAN"
sed "s/@DEBVERSION@/$debversion/; s/@SIZE@/$size/; s/@SHLIBS@/$shlibs/" packaging/debian/control.in > "$stage/DEBIAN/control"
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$stage/DEBIAN/md5sums"
chmod 644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

deb=$out/lorvane_${debversion}_amd64.deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb"

#!/usr/bin/env bash
# Validates the installed AppStream metainfo and checks it agrees with the menu entry and version.
# Usage: metainfo.sh ROOT APP_ID VERSION
set -euo pipefail
. "$(dirname "$0")/check.sh"
root=$1 app_id=$2 version=$3
usr=$root/usr
metainfo=$usr/share/metainfo/$app_id.metainfo.xml
expect_file "$metainfo"

report=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1) ||
  fail "appstreamcli validate: $report"

field() {
  xmllint --xpath "string($1)" "$metainfo"
}
[ "$(field /component/id)" = "$app_id" ] || fail "component id is not $app_id"
[ "$(field /component/name)" = "Brannox's Tarnwick" ] || fail "name is not the program title"
[ "$(field /component/project_license)" = MIT ] || fail "project licence is not MIT"
launchable=$(field '/component/launchable[@type="desktop-id"]')
expect_file "$usr/share/applications/$launchable"
# Software centres show the first release as the current one.
newest=$(field '/component/releases/release[1]/@version')
[ "$newest" = "$version" ] || fail "newest release is $newest, the project is at $version"
echo "metainfo valid: $metainfo"

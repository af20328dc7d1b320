#!/bin/sh
# Runs the command in a mount namespace of its own when the system allows it
# (root), so that a test may mount small file systems that nobody else sees;
# otherwise as it is.
if unshare --mount --propagation private true 2>/dev/null; then
  exec unshare --mount --propagation private "$@"
fi
exec "$@"

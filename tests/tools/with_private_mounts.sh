#!/bin/sh
# Runs the command in a mount namespace of its own when the system allows it
# (root), so that a test may mount small file systems that nobody else sees;
# otherwise as it is.
if unshare --mount --propagation private true 2>/dev/null; then
  export VEXA_PRIVATE_MOUNTS=1
  exec unshare --mount --propagation private "$@"
fi
# In the project's Debian 13 root (a chroot, so / is no mount point of its
# own) every mount is already private to the root's namespace.
if [ "${VEXA_IN_ROOT:-}" = 1 ] && unshare --mount --propagation unchanged true 2>/dev/null; then
  export VEXA_PRIVATE_MOUNTS=1
  exec unshare --mount --propagation unchanged "$@"
fi
exec "$@"

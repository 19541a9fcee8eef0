package com.torvane.player;

/** Takes the user's answer to the activity's {@code askPermissions}, once for each permission, on any thread. */
public interface PermissionListener {
    void onGranted(String permission);

    void onDenied(String permission);
}

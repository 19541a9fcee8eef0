package test;

import com.torvane.player.PermissionListener;
import com.torvane.player.TorvanePlayer;
import java.util.Set;
import java.util.concurrent.ConcurrentHashMap;

/** A host activity whose user grants the coarse permissions and denies the others. */
public final class HostActivity {
    private final Set<String> granted = ConcurrentHashMap.newKeySet();

    public static void launch() {
        TorvanePlayer.currentActivity = new HostActivity();
    }

    public void runOnUiThread(Runnable action) {
        new Thread(action, "ui").start();
    }

    public int checkSelfPermission(String permission) {
        return granted.contains(permission) ? 0 : -1;
    }

    public void askPermissions(String[] permissions, PermissionListener listener) {
        runOnUiThread(() -> {
            for (String permission : permissions) {
                if (permission.contains("COARSE")) {
                    granted.add(permission);
                    listener.onGranted(permission);
                } else {
                    listener.onDenied(permission);
                }
            }
        });
    }

    public void showGPSContacts() {}
}

package com.quorpadle.velmorastix.compat;

import java.util.HashMap;
import java.util.Map;
import test.HostActivity;

/** A secure store in memory. */
public final class TorvaneSecureLoginStore {
    private static final Map<String, String> slots = new HashMap<>();

    public static String read(HostActivity activity, String slot) {
        return slots.getOrDefault(slot, "");
    }

    public static boolean write(HostActivity activity, String slot, String value) {
        slots.put(slot, value);
        return true;
    }
}

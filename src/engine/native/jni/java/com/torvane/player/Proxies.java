package com.torvane.player;

import java.lang.ref.Reference;
import java.lang.ref.ReferenceQueue;
import java.lang.ref.WeakReference;
import java.lang.reflect.Array;
import java.lang.reflect.InvocationHandler;
import java.lang.reflect.Method;
import java.lang.reflect.Proxy;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.locks.ReadWriteLock;
import java.util.concurrent.locks.ReentrantReadWriteLock;

/** The interface proxies of one run of the engine. It owns their native handlers, which it knows by address. */
final class Proxies {
    // Calls share the gate; closing takes it alone, so no handler is freed while it runs.
    private final ReadWriteLock gate = new ReentrantReadWriteLock();
    private final Map<Reference<?>, Long> handlers = new ConcurrentHashMap<>();
    private final ReferenceQueue<Object> unreachable = new ReferenceQueue<>();
    private boolean closed;

    private static native Object callHandler(long handler, String method, Object[] arguments);

    private static native void freeHandler(long handler);

    /** The handler is this object's from now on, also when no proxy can be made. */
    Object make(String interfaceName, long handler) throws ClassNotFoundException {
        Forwarder forwarder = new Forwarder(handler);
        gate.readLock().lock();
        try {
            for (Reference<?> gone; (gone = unreachable.poll()) != null; ) {
                Long orphan = handlers.remove(gone);
                if (orphan != null) freeHandler(orphan);
            }
            if (closed) {
                freeHandler(handler);
            } else {
                handlers.put(new WeakReference<>(forwarder, unreachable), handler);
            }
        } finally {
            gate.readLock().unlock();
        }
        Class<?>[] implemented = {Class.forName(interfaceName)};
        return Proxy.newProxyInstance(Proxies.class.getClassLoader(), implemented, forwarder);
    }

    void close() {
        gate.writeLock().lock();
        try {
            closed = true;
            for (long handler : handlers.values()) freeHandler(handler);
            handlers.clear();
        } finally {
            gate.writeLock().unlock();
        }
    }

    private final class Forwarder implements InvocationHandler {
        private final long handler;

        Forwarder(long handler) {
            this.handler = handler;
        }

        @Override
        public Object invoke(Object proxy, Method method, Object[] arguments) {
            if (method.getDeclaringClass() == Object.class) {
                if (method.getName().equals("equals")) return proxy == arguments[0];
                if (method.getName().equals("hashCode")) return System.identityHashCode(proxy);
                return "Torvane proxy";
            }
            gate.readLock().lock();
            try {
                Object result = closed ? null : callHandler(handler, method.getName(), arguments);
                return result != null ? result : zeroOf(method.getReturnType());
            } finally {
                // Using this object here also keeps it, and so its handler, alive for the length of the call.
                synchronized (this) {
                    gate.readLock().unlock();
                }
            }
        }
    }

    private static Object zeroOf(Class<?> type) {
        return type.isPrimitive() && type != void.class ? Array.get(Array.newInstance(type, 1), 0) : null;
    }
}

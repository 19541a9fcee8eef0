package com.torvane.player;

import java.lang.reflect.Constructor;
import java.lang.reflect.Executable;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * Reaches public members by name for the engine, which knows no signatures. A target that is a class stands for its
 * static members.
 */
final class Members {
    // Each number widens to those after it.
    private static final List<Class<?>> NUMBERS = Arrays.asList(int.class, long.class, float.class, double.class);
    private static final List<Class<?>> BOXES = Arrays.asList(Integer.class, Long.class, Float.class, Double.class);

    private Members() {}

    // Through the app's own class loader, which a thread that native code started does not have.
    static Object findClass(String name) throws ClassNotFoundException {
        return Class.forName(name);
    }

    static Object field(Object target, String name) throws ReflectiveOperationException {
        return classOf(target).getField(name).get(target);
    }

    static Object construct(String name, Object[] arguments) throws Throwable {
        Constructor<?> chosen = choose(Arrays.asList(Class.forName(name).getConstructors()), name, arguments);
        try {
            return chosen.newInstance(arguments);
        } catch (InvocationTargetException wrapper) {
            throw wrapper.getCause();
        }
    }

    static Object call(Object target, String name, Object[] arguments) throws Throwable {
        Class<?> type = classOf(target);
        List<Method> named = new ArrayList<>();
        for (Method method : type.getMethods()) {
            boolean reachable = !(target instanceof Class) || Modifier.isStatic(method.getModifiers());
            if (reachable && method.getName().equals(name)) named.add(method);
        }
        Method chosen = choose(named, type.getName() + "." + name, arguments);
        Method declared = declaredInPublicType(type, chosen);
        if (declared == null) {
            declared = chosen;
            declared.setAccessible(true);
        }
        try {
            return declared.invoke(target, arguments);
        } catch (InvocationTargetException wrapper) {
            throw wrapper.getCause();
        }
    }

    private static Class<?> classOf(Object target) {
        return target instanceof Class ? (Class<?>) target : target.getClass();
    }

    // The system's objects are often of hidden classes, whose methods may be called only through a public supertype.
    private static Method declaredInPublicType(Class<?> type, Method method) {
        if (type == null) return null;
        try {
            Method found = type.getMethod(method.getName(), method.getParameterTypes());
            if (Modifier.isPublic(found.getDeclaringClass().getModifiers())) return found;
        } catch (NoSuchMethodException absent) {
            return null;
        }
        for (Class<?> implemented : type.getInterfaces()) {
            Method found = declaredInPublicType(implemented, method);
            if (found != null) return found;
        }
        return declaredInPublicType(type.getSuperclass(), method);
    }

    // The most specific candidate that takes the arguments. The error names their kinds only: one may be a secret.
    private static <T extends Executable> T choose(List<T> candidates, String name, Object[] arguments)
            throws NoSuchMethodException {
        Class<?>[] kinds = new Class<?>[arguments.length];
        for (int i = 0; i < kinds.length; ++i) kinds[i] = kindOf(arguments[i]);
        T best = null;
        for (T candidate : candidates) {
            Class<?>[] parameters = candidate.getParameterTypes();
            if (fit(kinds, parameters) && (best == null || fit(parameters, best.getParameterTypes()))) best = candidate;
        }
        if (best == null) throw new NoSuchMethodException(name + Arrays.toString(kinds));
        return best;
    }

    private static Class<?> kindOf(Object argument) {
        if (argument == null) return null;
        if (argument instanceof Boolean) return boolean.class;
        int number = BOXES.indexOf(argument.getClass());
        return number < 0 ? argument.getClass() : NUMBERS.get(number);
    }

    private static boolean fit(Class<?>[] kinds, Class<?>[] parameters) {
        if (kinds.length != parameters.length) return false;
        for (int i = 0; i < kinds.length; ++i) {
            if (!fits(kinds[i], parameters[i])) return false;
        }
        return true;
    }

    private static boolean fits(Class<?> kind, Class<?> parameter) {
        if (kind == null) return !parameter.isPrimitive();
        if (parameter.isAssignableFrom(kind)) return true;
        if (kind == boolean.class) return parameter.isAssignableFrom(Boolean.class);
        int number = NUMBERS.indexOf(kind);
        return number >= 0 && (NUMBERS.indexOf(parameter) > number || parameter.isAssignableFrom(BOXES.get(number)));
    }
}

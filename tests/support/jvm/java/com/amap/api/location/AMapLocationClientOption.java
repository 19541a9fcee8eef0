package com.amap.api.location;

public final class AMapLocationClientOption {}

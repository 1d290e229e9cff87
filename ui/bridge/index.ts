export { invoke, type InvokeOptions } from "./invoke";
export { hasHostBridge, setTransport, type BridgeRequest, type Transport } from "./transport";
export { BridgeError, isRefusal, type BridgeErrorKind } from "./bridgeError";

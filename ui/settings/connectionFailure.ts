// Says in Chinese why a model server could not be reached. The web view's own
// request fails with one bare text ("Load failed") whatever went wrong, so an
// https address is tried once more through the host, without the key, whose
// error tells a missing name from a refused connection or a bad certificate.
import { httpRequest } from "../bridge/http";
import { errorText } from "../bridge/errorText";

const hostOf = (url: string) => {
  try {
    return new URL(url).host;
  } catch {
    return url;
  }
};

/** The reason a host-side request failed with `message`, in the student's words. */
export function reasonFromHostError(host: string, message: string): string {
  if (/resolve/i.test(message)) return `找不到服务器 ${host}：请检查地址拼写和网络连接`;
  if (/refused|couldn't connect|failed to connect/i.test(message)) return `服务器 ${host} 拒绝连接：请检查地址和端口`;
  if (/ssl|tls|certificate/i.test(message)) return `与 ${host} 的安全连接（TLS）失败：服务器证书无效或不受信任`;
  if (/timed out|timeout/i.test(message)) return `连接 ${host} 超时：请检查网络或代理设置`;
  return `无法连接到 ${host}：${message}`;
}

/** What an HTTP status of the model list says about the configuration. */
export function reasonFromStatus(status: number, statusText: string): string {
  if (status === 401 || status === 403) return `API 密钥无效或没有访问权限（HTTP ${status}）`;
  if (status === 404) return "地址不对：服务器上没有模型列表接口（HTTP 404），请检查 API 地址";
  if (status === 429) return "请求过于频繁或额度不足（HTTP 429）";
  if (status >= 500) return `服务器出错（HTTP ${status}${statusText ? ` ${statusText}` : ""}），请稍后重试`;
  return `服务器拒绝了请求（HTTP ${status}${statusText ? ` ${statusText}` : ""}）`;
}

/** Why a request to `url` that the web view could not make failed. */
export async function reasonUnreachable(url: string): Promise<string> {
  const host = hostOf(url);
  if (!url.startsWith("https://")) return `无法连接到 ${host}：服务没有运行，或地址、端口不对`;
  try {
    const response = await httpRequest({ url, method: "GET" });
    await response.cancel();
    return `服务器 ${host} 可以连接，但拒绝了程序的请求（可能是跨域限制或代理）`;
  } catch (error) {
    return reasonFromHostError(host, errorText(error));
  }
}
